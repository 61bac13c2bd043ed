#pragma once

#include <string>
#include <string_view>

namespace tessaron {

/// Typed text in the encoding that a web label ("gbk", "latin1", ...) names; an unknown label means UTF-8.
/// A character that the encoding lacks becomes a decimal character reference, as in a browser's forms.
std::string encode_terminal_input(std::string_view text, std::string_view label);

}  // namespace tessaron
