#pragma once

#include <string>
#include <string_view>

namespace tessaron {

/// Terminal output without its carriage returns and escape sequences. One that `text` cuts off is dropped to its end.
std::string strip_terminal_escapes(std::string_view text);

}  // namespace tessaron
