#pragma once

#include <string>
#include <string_view>

namespace tessaron {

/// Typed text in the encoding that a web label ("gbk", "latin1", ...) names; an unknown label means UTF-8.
/// A character that the encoding lacks becomes a decimal character reference, as in a browser's forms.
std::string encode_terminal_input(std::string_view text, std::string_view label);

/// Whether a label stands for UTF-8, as an empty or unknown one does.
bool means_utf8(std::string_view label);

/// Bytes in the labelled encoding as text. What is malformed becomes U+FFFD.
std::string decode_text(std::string_view bytes, std::string_view label);

}  // namespace tessaron
