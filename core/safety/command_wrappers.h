#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessaron {

struct UnwrappedCommand {
    /// From the program on: after keywords, assignments, redirections and wrappers such as `sudo`. May be empty.
    std::span<const std::string> program_words;
    /// What the program is told to run in turn, as by `sh -c` or `xargs`.
    std::optional<std::string> nested;
};

/// The result points into `words`.
UnwrappedCommand unwrap_command_words(std::span<const std::string> words);

/// The last component of a program's path, in lower case.
std::string program_name(std::string_view word);

/// Whether `word` is among the blank-separated `choices`.
bool is_one_of(std::string_view word, std::string_view choices);

}  // namespace tessaron
