#pragma once

#include <string>
#include <string_view>

namespace tessaron {

/// Terminal output without its carriage returns and escape sequences. One that `text` cuts off is dropped to its end.
/// With `keep_returns`, the carriage returns stay, so that the text still moves the cursor as it did.
std::string strip_terminal_escapes(std::string_view text, bool keep_returns = false);

/// Whether output moves the cursor back on its line or rubs characters out, so that what a terminal shows differs
/// from the characters that were sent, as in an echo of a key rubbed out.
bool edits_its_lines(std::string_view text);

/// What a terminal shows of each line: characters written over those the cursor went back to, with backspaces,
/// carriage returns, the moves along a line and the erasing, deleting and inserting on it applied, and every other
/// sequence dropped. Lines stay parted by line feeds.
std::string rendered_lines(std::string_view text);

}  // namespace tessaron
