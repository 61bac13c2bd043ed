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

/// Whether `name` runs other programs that its arguments name, as a wrapper, a shell or `find -exec` do.
bool runs_other_programs(std::string_view name);

/// Whether `name` is a shell, also by a versioned or restricted name such as `bash5.2`, `ksh93` or `rbash`.
bool is_shell(std::string_view name);

/// Whether `name` is a wrapper such as `sudo`, which runs the program that its arguments name.
bool is_wrapper(std::string_view name);

/// Whether `name` is known to take its arguments as data only, as `echo` or `grep` do.
bool treats_arguments_as_data(std::string_view name);

/// The last component of a program's path, in lower case.
std::string program_name(std::string_view word);

}  // namespace tessaron
