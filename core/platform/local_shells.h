#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path.h"

namespace tessaron::platform {

struct LocalShellProfile {
    std::string id;  ///< What the settings store and `build_local_shell_command` takes.
    std::string label;
    bool available = true;
};

struct LaunchCommand {
    Path program;
    std::vector<std::string> arguments{};
    /// Added to this process's variables.
    std::vector<std::pair<std::string, std::string>> environment{{"TERM", "xterm-256color"}};
};

/// The shells that this machine offers, "auto" first. Looks afresh on every call.
std::vector<LocalShellProfile> list_local_shell_profiles();

/// How to start the shell with that id. An id that names no profile means "auto", never a program to run.
LaunchCommand build_local_shell_command(std::string_view shell_id);

/// The first file of that name in the folders of `PATH`.
std::optional<Path> find_in_path(std::string_view file_name);

}  // namespace tessaron::platform
