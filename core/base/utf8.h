#pragma once

#include <string>
#include <string_view>

// Text and bytes are both std::string. Text is UTF-8; bytes from outside become text through `utf8_lossy`.

namespace tessaron {

inline constexpr char32_t replacement_char = 0xFFFD;

struct DecodedChar {
    char32_t code;  ///< `replacement_char` when not valid
    size_t size;
    bool valid;
};

/// The first character of `bytes`, which is not empty. An invalid sequence spans its longest valid start.
DecodedChar decode_char(std::string_view bytes);
void append_char(std::string& text, char32_t code);

bool is_utf8(std::string_view bytes);
/// `bytes` with each invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

/// What a peer sent, fit to be shown inside a message: control characters, invisible direction marks and bytes that
/// are not UTF-8 are written as escapes (\x1b, \u{202e}), and the text is cut to `most` characters, with "…" after.
std::string peer_text(std::string_view bytes, size_t most = 200);

size_t char_count(std::string_view text);
std::string_view first_chars(std::string_view text, size_t count);
std::string_view last_chars(std::string_view text, size_t count);
/// The longest start or end of `text` that has at most `size` bytes and cuts no character.
std::string_view first_bytes(std::string_view text, size_t size);
std::string_view last_bytes(std::string_view text, size_t size);

/// Turns a stream of bytes into text, holding back a character that is split between two pieces.
class Utf8Stream {
public:
    std::string feed(std::string_view bytes);
    /// What is still held back, as U+FFFD.
    std::string finish();

private:
    std::string held_;
};

}  // namespace tessaron
