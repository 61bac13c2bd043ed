/*
 * Text helpers for trimming, splitting, case, display width and comparing names, working on UTF-8
 * through ICU or on plain ASCII bytes. White space is judged in one place, which trimming, blank
 * checks and word splitting share. The functions that return views point into the caller's text,
 * which must outlive them; those that change characters return new strings.
 */
#include "base/text.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uspoof.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "base/utf8.h"

namespace tessaron {
namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

/// The size of the run of white space, or of other characters, that `text` starts with.
size_t run_size(std::string_view text, bool of_white_space) {
    // Decodes character by character, since white space outside ASCII takes several bytes.
    size_t size = 0;
    while (size < text.size()) {
        const DecodedChar next = decode_char(text.substr(size));
        if (is_white_space(next.code) != of_white_space) break;
        size += next.size;
    }
    return size;
}

std::optional<std::pair<std::string_view, std::string_view>> cut(std::string_view text, size_t at, size_t size) {
    if (at == std::string_view::npos) return std::nullopt;
    return std::pair{text.substr(0, at), text.substr(at + size)};
}

}  // namespace

bool is_white_space(char32_t code) {
    // ASCII is answered without ICU; the range covers tab, line feed, vertical tab, form feed and
    // carriage return.
    if (code < 0x80) return code == ' ' || (code >= '\t' && code <= '\r');
    return u_isUWhiteSpace(static_cast<UChar32>(code)) != 0;
}

size_t terminal_cells(char32_t code) {
    if (code < 0x300) return 1;
    const auto character = static_cast<UChar32>(code);
    const auto category = u_charType(character);
    // Marks and format characters take no cell of their own. Neither do the Hangul vowels and
    // final consonants in the range, which join the syllable before them.
    if (category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK || category == U_FORMAT_CHAR ||
        (code >= 0x1160 && code <= 0x11ff)) {
        return 0;
    }
    const auto width = u_getIntPropertyValue(character, UCHAR_EAST_ASIAN_WIDTH);
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH ? 2 : 1;
}

std::string_view trim(std::string_view text) {
    return trim_end(trim_start(text));
}

std::string_view trim_start(std::string_view text) {
    return text.substr(run_size(text, true));
}

std::string_view trim_end(std::string_view text) {
    while (!text.empty()) {
        // Steps back by whole characters, as the last byte alone does not tell whether the
        // character is white space.
        const std::string_view last = last_chars(text, 1);
        if (run_size(last, true) != last.size()) break;
        text.remove_suffix(last.size());
    }
    return text;
}

std::string_view trim(std::string_view text, std::string_view characters) {
    return trim_end(trim_start(text, characters), characters);
}

std::string_view trim_start(std::string_view text, std::string_view characters) {
    // If every byte is in the set, the search gives npos, and the minimum turns that into an empty
    // view. The set is one of bytes, so a character outside ASCII in it would match by its
    // separate bytes.
    return text.substr(std::min(text.find_first_not_of(characters), text.size()));
}

std::string_view trim_end(std::string_view text, std::string_view characters) {
    // When nothing is left to keep, npos + 1 wraps to 0 and the result is empty.
    return text.substr(0, text.find_last_not_of(characters) + 1);
}

bool is_blank(std::string_view text) {
    return trim_start(text).empty();
}

std::optional<std::string> non_blank(std::optional<std::string_view> text) {
    if (!text || is_blank(*text)) return std::nullopt;
    return std::string(trim(*text));
}

std::string ascii_lower(std::string_view text) {
    std::string result(text);
    std::ranges::transform(result, result.begin(), lower);
    return result;
}

std::string ascii_upper(std::string_view text) {
    std::string result(text);
    std::ranges::transform(result, result.begin(), upper);
    return result;
}

bool equals_ignore_ascii_case(std::string_view left, std::string_view right) {
    return std::ranges::equal(left, right, {}, lower, lower);
}

std::string unicode_lower(std::string_view text) {
    std::string result;
    icu::StringByteSink<std::string> sink(&result);
    UErrorCode status = U_ZERO_ERROR;
    icu::CaseMap::utf8ToLower("", 0, {text.data(), static_cast<int32_t>(text.size())}, sink, nullptr, status);
    return U_SUCCESS(status) ? result : ascii_lower(text);
}

// Reduces a name to a form in which look-alikes compare equal; it is for comparing, not for
// showing. Invisible characters are dropped, runs of white space become one space, and width and
// case are folded before ICU maps confusable characters. If a step of ICU fails, the result so far
// stands in, so a key always comes back.
std::string name_skeleton(std::string_view text) {
    std::string visible;
    for (int32_t at = 0; at < static_cast<int32_t>(text.size());) {
        const int32_t start = at;
        UChar32 c = 0;
        U8_NEXT(text.data(), at, static_cast<int32_t>(text.size()), c);
        // U8_NEXT gives a negative value for malformed bytes. They skip both tests and are copied
        // as they are, so names that differ in them stay different.
        if (c >= 0 && u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) continue;
        if (c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) {
            // Leading white space adds nothing, and a space already at the end is not doubled. One
            // trailing space can remain, which the trim below removes.
            if (!visible.empty() && !visible.ends_with(' ')) visible += ' ';
            continue;
        }
        visible.append(text.substr(start, at - start));
    }
    // Compatibility forms, such as full-width letters, as the letters they stand for, and case folded.
    std::string lower;
    UErrorCode folded = U_ZERO_ERROR;
    const icu::Normalizer2* const fold = icu::Normalizer2::getNFKCCasefoldInstance(folded);
    if (U_SUCCESS(folded)) {
        const std::string_view trimmed = trim(visible);
        icu::StringByteSink<std::string> sink(&lower);
        fold->normalizeUTF8(0, {trimmed.data(), static_cast<int32_t>(trimmed.size())}, sink, nullptr, folded);
    }
    if (U_FAILURE(folded)) lower = unicode_lower(trim(visible));
    // Opened once, on first use, and kept for the life of the process.
    static USpoofChecker* const checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* opened = uspoof_open(&status);
        return U_SUCCESS(status) ? opened : nullptr;
    }();
    if (checker == nullptr) return lower;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t size = static_cast<int32_t>(lower.size());
    // A skeleton can be longer than its source. If this guess is too small, ICU reports the length
    // needed and the second call gets a buffer of that size.
    std::string skeleton(lower.size() * 4 + 16, '\0');
    const int32_t length = uspoof_getSkeletonUTF8(checker, 0, lower.data(), size, skeleton.data(),
                                                  static_cast<int32_t>(skeleton.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        skeleton.resize(length);
        status = U_ZERO_ERROR;
        uspoof_getSkeletonUTF8(checker, 0, lower.data(), size, skeleton.data(), length, &status);
    }
    if (U_FAILURE(status)) return lower;
    skeleton.resize(length);
    return skeleton;
}

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    // An empty separator would match at the start for ever, so the text comes back as one piece.
    // Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty
    // piece.
    while (const auto halves = separator.empty() ? std::nullopt : split_once(text, separator)) {
        pieces.push_back(halves->first);
        text = halves->second;
    }
    pieces.push_back(text);
    return pieces;
}

std::optional<std::pair<std::string_view, std::string_view>> split_once(std::string_view text,
                                                                        std::string_view separator) {
    return cut(text, text.find(separator), separator.size());
}

std::optional<std::pair<std::string_view, std::string_view>> split_last(std::string_view text,
                                                                        std::string_view separator) {
    // Cuts at the last match: "a.b.c" gives "a.b" and "c", where `split_once` gives "a" and "b.c".
    return cut(text, text.rfind(separator), separator.size());
}

std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    // Trimming first means that the next run holds at least one character, so no word is empty.
    while (!(text = trim_start(text)).empty()) {
        words.push_back(text.substr(0, run_size(text, false)));
        text.remove_prefix(words.back().size());
    }
    return words;
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (const auto halves = split_once(text, "\n")) {
        lines.push_back(halves->first);
        if (lines.back().ends_with('\r')) lines.back().remove_suffix(1);
        text = halves->second;
    }
    // A final line feed opens no further line: "a\r\nb\n" gives "a" and "b". A return at the end
    // of an unfinished last line stays.
    if (!text.empty()) lines.push_back(text);
    return lines;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    // The search goes on behind each match, so a `to` that contains `from` is not replaced again.
    // An empty `from` leaves the text unchanged.
    while (const auto halves = from.empty() ? std::nullopt : split_once(text, from)) {
        result.append(halves->first).append(to);
        text = halves->second;
    }
    return result.append(text);
}

std::string on_one_line(std::string_view text) {
    // Pairs go first, or each would leave two spaces.
    std::string line = replace_all(text, "\r\n", " ");
    std::ranges::replace_if(line, [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    return line;
}

std::string shell_quote(std::string_view text) {
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'. An empty text gives '', which
    // still counts as an argument.
    return "'" + replace_all(text, "'", R"('\'')") + "'";
}

}  // namespace tessaron
