/*
 * Converts typed text into a terminal's encoding and labelled bytes back into UTF-8, using ICU
 * converters chosen by web labels. A label is looked up in the tables first; finding no converter
 * name means UTF-8, and so does a converter that will not open. Writing uses one table, while
 * reading consults a second one before it. Each direction installs its own callback before
 * converting, which decides what becomes of characters that cannot be converted. A converter is
 * opened for each call and closed at its end, so no state is carried from one call to the next.
 */
#include "base/encoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <span>

#include "base/text.h"
#include "base/utf8.h"

namespace tessaron {
namespace {

// `converter` is the name ICU opens; `labels` is a list separated by spaces. Labels must be in
// lower case, because the wanted one is lower-cased before an exact comparison.
struct Encoding {
    const char* converter;
    std::string_view labels;
};

/// The web's labels, which differ from ICU's, for every encoding whose encoder does not write UTF-8.
constexpr Encoding encodings[] = {
    {"windows-936", "gbk cp936 gb2312 chinese csgb2312 csiso58gb231280 gb_2312 gb_2312-80 iso-ir-58 x-gbk"},
    {"gb18030", "gb18030"},
    {"windows-950", "big5 cp950 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"windows-31j", "shift_jis shift-jis sjis x-sjis csshiftjis ms932 ms_kanji windows-31j"},
    {"euc-jp", "euc-jp x-euc-jp cseucpkdfmtjapanese"},
    {"iso-2022-jp", "iso-2022-jp csiso2022jp"},
    {"windows-949",
     "euc-kr cseuckr csksc56011987 iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 ksc_5601 windows-949"},
    {"cp866", "ibm866 866 cp866 csibm866"},
    {"koi8-r", "koi8-r koi koi8 koi8_r cskoi8r"},
    {"koi8-u", "koi8-u koi8-ru"},
    {"macintosh", "macintosh mac csmacintosh x-mac-roman"},
    {"x-mac-cyrillic", "x-mac-cyrillic x-mac-ukrainian"},
    {"iso-8859-2", "iso-8859-2 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 iso-ir-101 l2 latin2 csisolatin2"},
    {"iso-8859-3", "iso-8859-3 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 iso-ir-109 l3 latin3 csisolatin3"},
    {"iso-8859-4", "iso-8859-4 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 iso-ir-110 l4 latin4 csisolatin4"},
    {"iso-8859-5", "iso-8859-5 iso8859-5 iso88595 iso_8859-5 iso_8859-5:1988 iso-ir-144 cyrillic csisolatincyrillic"},
    {"iso-8859-6",
     "iso-8859-6 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987 iso-8859-6-e iso-8859-6-i iso-ir-127 arabic asmo-708 "
     "ecma-114 csiso88596e csiso88596i csisolatinarabic"},
    {"iso-8859-7",
     "iso-8859-7 iso8859-7 iso88597 iso_8859-7 iso_8859-7:1987 iso-ir-126 greek greek8 ecma-118 elot_928 sun_eu_greek "
     "csisolatingreek"},
    {"iso-8859-8",
     "iso-8859-8 iso8859-8 iso88598 iso_8859-8 iso_8859-8:1988 iso-8859-8-e iso-8859-8-i iso-ir-138 hebrew visual "
     "logical csiso88598e csiso88598i csisolatinhebrew"},
    {"iso-8859-10", "iso-8859-10 iso8859-10 iso885910 iso-ir-157 l6 latin6 csisolatin6"},
    {"iso-8859-13", "iso-8859-13 iso8859-13 iso885913"},
    {"iso-8859-14", "iso-8859-14 iso8859-14 iso885914"},
    {"iso-8859-15", "iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9 csisolatin9"},
    {"windows-874", "windows-874 dos-874 iso-8859-11 iso8859-11 iso885911 tis-620"},
    {"windows-1250", "windows-1250 cp1250 x-cp1250"},
    {"windows-1251", "windows-1251 cp1251 x-cp1251"},
    {"windows-1252",
     "windows-1252 cp1252 x-cp1252 ascii us-ascii ansi_x3.4-1968 cp819 ibm819 iso-8859-1 iso8859-1 iso88591 iso_8859-1 "
     "iso_8859-1:1987 iso-ir-100 l1 latin1 csisolatin1"},
    {"windows-1253", "windows-1253 cp1253 x-cp1253"},
    {"windows-1254",
     "windows-1254 cp1254 x-cp1254 iso-8859-9 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 iso-ir-148 l5 latin5 "
     "csisolatin5"},
    {"windows-1255", "windows-1255 cp1255 x-cp1255"},
    {"windows-1256", "windows-1256 cp1256 x-cp1256"},
    {"windows-1257", "windows-1257 cp1257 x-cp1257"},
    {"windows-1258", "windows-1258 cp1258 x-cp1258"},
};

/// Where reading differs: the web never writes UTF-16, and reads GBK as the GB18030 that grew out of it.
constexpr Encoding read_only_encodings[] = {
    {"utf-16le", "utf-16le utf-16 unicode unicodefeff ucs-2 csunicode iso-10646-ucs-2"},
    {"utf-16be", "utf-16be unicodefffe"},
    {"gb18030", encodings[0].labels},
};

// Returns null for a label that is not in the table, which callers take as UTF-8. " GBK " is
// trimmed and lower-cased to "gbk", and so finds "windows-936".
const char* encoding_for_label(std::string_view label, std::span<const Encoding> table = encodings) {
    const std::string wanted = ascii_lower(trim(label));
    for (const Encoding& encoding : table) {
        const auto labels = split_words(encoding.labels);
        if (std::ranges::find(labels, wanted) != labels.end()) return encoding.converter;
    }
    return nullptr;
}

// The read-only table goes first, as its entries must win: "gbk" is read as "gb18030" but written
// as "windows-936". With the order reversed, the shared GBK labels would never reach their reading
// entry.
const char* decoder_for_label(std::string_view label) {
    const char* name = encoding_for_label(label, read_only_encodings);
    return name ? name : encoding_for_label(label);
}

/// ICU's own substitute is Ctrl+Z in some encodings.
void write_replacement(const void*, UConverterToUnicodeArgs* output, const char*, int32_t,
                       UConverterCallbackReason reason, UErrorCode* status) {
    // The reasons after this one report a reset, closing or cloning of the converter; there is no
    // input to replace then, and nothing may be written.
    if (reason > UCNV_IRREGULAR) return;
    // ICU calls in with the conversion error set in `status`. Clearing it is what lets the
    // conversion go on after the malformed bytes instead of stopping there.
    constexpr UChar replacement = replacement_char;
    *status = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(output, &replacement, 1, 0, status);
}

// Converts in two passes: the first has no buffer and only yields the length, the second fills a
// string of just that size. Callback output counts towards the length, so a character reference
// fits as well.
std::string convert(UConverter* converter, std::string_view text) {
    const auto wide = icu::UnicodeString::fromUTF8({text.data(), static_cast<int32_t>(text.size())});
    UErrorCode status = U_ZERO_ERROR;
    std::string bytes(static_cast<size_t>(wide.extract(nullptr, 0, converter, status)), '\0');
    // The measuring pass ends with a buffer overflow error by design, and ICU functions do nothing
    // when they are entered with a failure.
    status = U_ZERO_ERROR;
    wide.extract(bytes.data(), static_cast<int32_t>(bytes.size()), converter, status);
    return bytes;
}

// The cast matters where `char` is signed: there a byte such as 0xE4 is negative and would pass as
// less than 0x80.
bool is_ascii(char byte) {
    return static_cast<unsigned char>(byte) < 0x80;
}

}  // namespace

std::string encode_terminal_input(std::string_view text, std::string_view label) {
    // Plain ASCII, the usual keystroke, needs neither the search nor a converter. The UTF-16
    // labels are not in the writing table, so text typed under them stays UTF-8.
    const char* name = std::ranges::all_of(text, is_ascii) ? nullptr : encoding_for_label(label);
    if (!name) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::LocalUConverterPointer converter(ucnv_open(name, &status));
    if (U_FAILURE(status)) return std::string(text);
    // Without this ICU would put its substitution character for what the encoding lacks; with it,
    // an emoji under "big5" becomes "&#128512;".
    ucnv_setFromUCallBack(converter.getAlias(), UCNV_FROM_U_CALLBACK_ESCAPE, UCNV_ESCAPE_XML_DEC, nullptr, nullptr,
                          &status);

    // ASCII is copied, because some of ICU's tables swap control characters, Backspace and Ctrl+Z among them.
    std::string bytes;
    // Each round copies a run of ASCII and converts the run of other bytes after it; either may be
    // empty. "a中b" gives "a" and "中" in the first round, "b" and nothing in the second. No
    // character is split, because every byte of a multi-byte UTF-8 character is 0x80 or above.
    for (const char* at = text.begin(); at != text.end();) {
        const char* const other = std::find_if_not(at, text.end(), is_ascii);
        const char* const end = std::find_if(other, text.end(), is_ascii);
        bytes.append(at, other).append(convert(converter.getAlias(), {other, end}));
        at = end;
    }
    return bytes;
}

// Goes by the reading tables, so "utf-16le" is not UTF-8 here, although `encode_terminal_input`
// writes UTF-8 for it.
bool means_utf8(std::string_view label) {
    return decoder_for_label(label) == nullptr;
}

std::string decode_text(std::string_view bytes, std::string_view label) {
    const char* name = decoder_for_label(label);
    if (!name) return utf8_lossy(bytes);
    UErrorCode status = U_ZERO_ERROR;
    const icu::LocalUConverterPointer converter(ucnv_open(name, &status));
    if (U_FAILURE(status)) return utf8_lossy(bytes);
    // Has to come before `wide` is built, as that constructor runs the whole conversion.
    ucnv_setToUCallBack(converter.getAlias(), write_replacement, nullptr, nullptr, nullptr, &status);

    const icu::UnicodeString wide(bytes.data(), static_cast<int32_t>(bytes.size()), converter.getAlias(), status);
    std::string text;
    wide.toUTF8String(text);
    return text;
}

}  // namespace tessaron
