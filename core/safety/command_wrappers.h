#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessaron {

struct UnwrappedCommand {
    /// From the program on: after keywords, assignments, redirections and wrappers such as `sudo`. May be empty.
    std::span<const std::string> program_words;
    /// What the program is told to run in turn, as by `sh -c`, `su -c` or `xargs`, as a shell's command line. When a
    /// wrapper runs it, such as `watch`, there are no program words.
    std::optional<std::string> nested;
};

/// The result points into `words`.
UnwrappedCommand unwrap_command_words(std::span<const std::string> words);

/// The words as a shell's command line that gives them back, quoting those that need it.
std::string quote_words(std::span<const std::string> words);

/// The last component of a program's path, in lower case.
std::string program_name(std::string_view word);

}  // namespace tessaron
