#pragma once

#include <string>
#include <string_view>

namespace tessaron {

/// Terminal output without its carriage returns and escape sequences. One that `text` cuts off is dropped to its end.
/// With `keep_returns`, the carriage returns stay, so that the text still moves the cursor as it did.
std::string strip_terminal_escapes(std::string_view text, bool keep_returns = false);

}  // namespace tessaron
