#pragma once

#include <string>
#include <string_view>
#include <vector>

// As much of the POSIX shell's syntax as rating a command needs. Every function is one linear pass and accepts any
// text: what is left open runs to the end.

namespace tessaron {

using ShellWords = std::vector<std::string>;

/// The parts of a list or pipeline, trimmed, with their quotes.
std::vector<std::string_view> split_command_segments(std::string_view text);

/// The words of each command in a segment, without their quotes. There is more than one command only where
/// parentheses part them, as in `case $x in a) reboot`.
std::vector<ShellWords> split_shell_words(std::string_view segment);

/// The texts inside the outermost `$(...)`, `` `...` ``, `<(...)` and `>(...)`, unless they are blank.
std::vector<std::string_view> find_substitutions(std::string_view text);

/// Whether every shell takes `text` as one program and its arguments, running nothing else and redirecting no output.
bool is_simple_command(std::string_view text);

}  // namespace tessaron
