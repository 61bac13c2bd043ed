/*
 * Decodes, checks, cuts and escapes UTF-8 held in plain strings. Decoding rests on decode_char,
 * which reports how many bytes a sequence took even when it is invalid, so that loops can step
 * past bad input. The functions that count or cut characters do not decode: they find a
 * character's start by its not being a continuation byte, and so expect valid UTF-8. Utf8Stream
 * keeps bytes between calls, and finish() has to follow the last feed() or a held tail is lost.
 */
#include "base/utf8.h"

#include <fmt/format.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace tessaron {
namespace {

bool is_continuation(char byte) {
    return U8_IS_TRAIL(byte);
}

size_t valid_prefix_size(std::string_view bytes) {
    size_t size = 0;
    while (size < bytes.size()) {
        if (U8_IS_SINGLE(bytes[size])) {
            ++size;
            continue;
        }
        const DecodedChar decoded = decode_char(bytes.substr(size));
        if (!decoded.valid) break;
        size += decoded.size;
    }
    return size;
}

/// The size of a character at the end of `bytes` that further bytes could complete.
size_t unfinished_tail_size(std::string_view bytes) {
    // Three bytes are enough to look at, as a character has at most four and an unfinished one
    // lacks at least one.
    for (size_t size = 1; size <= std::min<size_t>(3, bytes.size()); ++size) {
        const std::string_view tail = bytes.substr(bytes.size() - size);
        if (is_continuation(tail.front())) continue;
        const DecodedChar decoded = decode_char(tail);
        // The tail is unfinished only if decoding ran out of bytes: E4 B8 is invalid with size 2
        // and is held, whereas E4 followed by "(" stops at "(", which is no lead byte, and gives
        // 0.
        return U8_IS_LEAD(tail.front()) && !decoded.valid && decoded.size == size ? size : 0;
    }
    return 0;
}

}  // namespace

DecodedChar decode_char(std::string_view bytes) {
    // The cap at four bytes also keeps a very long input within int32_t.
    const auto length = static_cast<int32_t>(std::min<size_t>(bytes.size(), U8_MAX_LENGTH));
    int32_t size = 0;
    UChar32 code = 0;
    // U8_NEXT reads the first byte before it checks the length, hence the need for non-empty
    // input. It moves at least one byte on and gives a negative code for an invalid sequence.
    U8_NEXT(bytes.data(), size, length, code);
    return {code < 0 ? replacement_char : static_cast<char32_t>(code), static_cast<size_t>(size), code >= 0};
}

void append_char(std::string& text, char32_t code) {
    char bytes[U8_MAX_LENGTH];
    size_t size = 0;
    // The macro checks nothing, so `code` must be a real code point and no surrogate for the text
    // to stay UTF-8.
    U8_APPEND_UNSAFE(bytes, size, code);
    text.append(bytes, size);
}

bool is_utf8(std::string_view bytes) {
    return valid_prefix_size(bytes) == bytes.size();
}

std::string utf8_lossy(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (;;) {
        const size_t valid = valid_prefix_size(bytes);
        text += bytes.substr(0, valid);
        if (valid == bytes.size()) return text;
        append_char(text, replacement_char);
        bytes.remove_prefix(valid + decode_char(bytes.substr(valid)).size);
    }
}

namespace {

/// Characters that change how the text around them reads, or that draw nothing at all.
bool is_hidden(char32_t code) {
    // Line feed, carriage return and tab fall under the first test, and U+2028 and U+2029 are line
    // breaks too, so peer_text leaves its result on one line.
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0xAD || code == 0x061C ||
           (code >= 0x200B && code <= 0x200F) || (code >= 0x2028 && code <= 0x202E) ||
           (code >= 0x2060 && code <= 0x2069) || code == 0xFEFF || (code >= 0xFFF9 && code <= 0xFFFB);
}

}  // namespace

std::string peer_text(std::string_view bytes, size_t most) {
    std::string text;
    for (size_t shown = 0; !bytes.empty(); ++shown) {
        // `most` counts what was read, not what is written: an escape of several letters is one
        // step. The test runs only while bytes remain, so "abc" with a limit of 3 gets no "…".
        if (shown == most) return text + "…";
        const DecodedChar next = decode_char(bytes);
        if (!next.valid) {
            for (const char byte : bytes.substr(0, next.size)) text += fmt::format("\\x{:02x}", uint8_t(byte));
        } else if (next.code < 0x80 && is_hidden(next.code)) {
            text += fmt::format("\\x{:02x}", uint32_t(next.code));
        } else if (is_hidden(next.code)) {
            text += fmt::format("\\u{{{:x}}}", uint32_t(next.code));
        } else {
            text += bytes.substr(0, next.size);
        }
        bytes.remove_prefix(next.size);
    }
    return text;
}

size_t char_count(std::string_view text) {
    return text.size() - std::ranges::count_if(text, is_continuation);
}

std::string_view first_chars(std::string_view text, size_t count) {
    for (size_t end = 0; end < text.size(); ++end) {
        // The count drops at first bytes alone. For "a中文" and 2 it reaches 0 at "中", and the next
        // first byte, at offset 4, is where the text is cut.
        if (!is_continuation(text[end]) && count-- == 0) return text.substr(0, end);
    }
    return text;
}

std::string_view last_chars(std::string_view text, size_t count) {
    size_t start = text.size();
    while (start > 0 && count > 0) {
        if (!is_continuation(text[--start])) --count;
    }
    return text.substr(start);
}

// Moves the cut back to a character's start: for "a中文" and 5, byte 5 lies inside "文", so the cut
// falls to 4.
std::string_view first_bytes(std::string_view text, size_t size) {
    while (size > 0 && size < text.size() && is_continuation(text[size])) --size;
    return text.substr(0, size);
}

std::string_view last_bytes(std::string_view text, size_t size) {
    // The start moves forward instead, so the result shrinks: for "a中文" and 5 it goes from 2 to 4,
    // leaving "文".
    size_t start = text.size() - std::min(size, text.size());
    while (start < text.size() && is_continuation(text[start])) ++start;
    return text.substr(start);
}

std::string Utf8Stream::feed(std::string_view bytes) {
    held_ += bytes;
    // Invalid bytes that nothing could complete count as whole and are replaced now, so at most
    // three bytes stay held.
    const size_t whole = held_.size() - unfinished_tail_size(held_);
    std::string text = utf8_lossy(std::string_view(held_).substr(0, whole));
    held_.erase(0, whole);
    return text;
}

std::string Utf8Stream::finish() {
    return utf8_lossy(std::exchange(held_, {}));
}

}  // namespace tessaron
