#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The program's own files on a server that is this machine: its data folder, what the folder holds, and its installed
// programs. On such a server the vault key and the records are ordinary files to any tool, so reaching them is
// reaching every secret the user saved. A place is an absolute path, a path from the server's home folder after "~/",
// or "*/name": a name that is the program's own wherever it lies. The tests read paths as `sensitive_remote_paths.h`
// does, through case, "." and ".." and `~`, but not through links.

namespace tessaron {

/// What is known of the server that a command runs on.
enum class OwnPlaceReach {
    /// It is this machine: any road to a place counts, a variable, a folder that holds one or a name met from a
    /// folder that is not known included.
    here,
    /// It may be another, or this machine reached another way (a forwarded port, a shared home folder): a path or a
    /// pattern that names a place counts, a variable or a substitution in it read as a pattern of any name, and a name
    /// that is the program's own wherever it stands, or a pattern that holds one of its words (`example.*`, not
    /// `*.json`).
    named,
};

/// Whether `path` lies in one of `places`, or, with `whole_tree`, holds one in its tree.
bool reaches_own_place(std::string_view path, std::string_view home_dir, std::span<const std::string> places,
                       bool whole_tree);

/// Whether a command may reach one of `places`: its text names one by its final name in any quoting, a pattern in it
/// matches such a name, or it hands a folder that holds one, or a variable, to a program that may read or change
/// what is inside.
/// Only programs that show names and sizes alone may be given such a folder, a pattern or a variable.
bool command_reaches_own_place(std::string_view command, std::string_view home_dir, std::span<const std::string> places,
                               OwnPlaceReach reach = OwnPlaceReach::here);

/// Whether a shell may expand `pattern`, one name of a path as a command writes it, to the name `name`. It is read
/// loosely, so as to err only towards more names: without case, a bracket as any one character, a brace, a parameter
/// or a substitution as any text, and a leading dot matched by any pattern.
bool may_expand_to(std::string_view pattern, std::string_view name);

/// The words of a command that may be paths, however it quotes, nests or redirects them: each word of each command in
/// it, an option's or an assignment's value, and each piece between the shell's quotes and operators. For a judge
/// that looks at the files themselves; at most a few thousand.
std::vector<std::string> command_path_words(std::string_view command);

}  // namespace tessaron
