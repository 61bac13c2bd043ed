#include "base/text.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>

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
    if (code < 0x80) return code == ' ' || (code >= '\t' && code <= '\r');
    return u_isUWhiteSpace(static_cast<UChar32>(code)) != 0;
}

std::string_view trim(std::string_view text) {
    return trim_end(trim_start(text));
}

std::string_view trim_start(std::string_view text) {
    return text.substr(run_size(text, true));
}

std::string_view trim_end(std::string_view text) {
    while (!text.empty()) {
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
    return text.substr(std::min(text.find_first_not_of(characters), text.size()));
}

std::string_view trim_end(std::string_view text, std::string_view characters) {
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

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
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
    return cut(text, text.rfind(separator), separator.size());
}

std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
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
    if (!text.empty()) lines.push_back(text);
    return lines;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    while (const auto halves = from.empty() ? std::nullopt : split_once(text, from)) {
        result.append(halves->first).append(to);
        text = halves->second;
    }
    return result.append(text);
}

std::string on_one_line(std::string_view text) {
    std::string line = replace_all(text, "\r\n", " ");
    std::ranges::replace_if(line, [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    return line;
}

std::string shell_quote(std::string_view text) {
    return "'" + replace_all(text, "'", R"('\'')") + "'";
}

}  // namespace tessaron
