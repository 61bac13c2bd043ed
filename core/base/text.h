#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaron {

/// Unicode White_Space, which is what every function here means by white space.
bool is_white_space(char32_t code);

/// The cells that a terminal gives a character: none for a combining mark or a character of no width, two for a
/// wide or full-width one (as most of Chinese, Japanese and Korean and many pictographs are), one for the rest.
size_t terminal_cells(char32_t code);

constexpr bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool is_ascii_alphanumeric(char c) {
    return is_ascii_digit(c) || is_ascii_letter(c);
}

std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);
/// `text` without any of the ASCII `characters` at that end.
std::string_view trim(std::string_view text, std::string_view characters);
std::string_view trim_start(std::string_view text, std::string_view characters);
std::string_view trim_end(std::string_view text, std::string_view characters);

bool is_blank(std::string_view text);
/// The trimmed text, or none when it is absent or blank.
std::optional<std::string> non_blank(std::optional<std::string_view> text);

std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);
bool equals_ignore_ascii_case(std::string_view left, std::string_view right);
/// Lower case by the full Unicode rules, whatever the locale.
std::string unicode_lower(std::string_view text);
/// What a name looks like to a reader: without invisible characters, its runs of white space as one space, in lower
/// case, and with each character that looks like another as that one (Unicode's confusable skeleton), so that
/// "prod", "PROD", "prоd" with a Cyrillic o and "pro\u200Bd" are one name.
std::string name_skeleton(std::string_view text);

/// Empty pieces are kept.
std::vector<std::string_view> split(std::string_view text, std::string_view separator);
/// The text before and after the first, or the last, separator.
std::optional<std::pair<std::string_view, std::string_view>> split_once(std::string_view text,
                                                                        std::string_view separator);
std::optional<std::pair<std::string_view, std::string_view>> split_last(std::string_view text,
                                                                        std::string_view separator);
std::vector<std::string_view> split_words(std::string_view text);
/// Lines end with LF or CR LF; a final line break starts no further line.
std::vector<std::string_view> split_lines(std::string_view text);

std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

/// Each line break and NUL becomes a space, so that a value cannot start a line of its own.
std::string on_one_line(std::string_view text);

/// `text` in single quotes, as one word of a POSIX shell.
std::string shell_quote(std::string_view text);

/// The whole of `text` as a number, which may start with "+"; none when it is anything else or out of range.
template <class Number>
std::optional<Number> parse_number(std::string_view text, auto... base) {
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base...);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return number;
}

}  // namespace tessaron
