#pragma once

#include <optional>
#include <vector>

#include "platform/path.h"

namespace tessaron::platform {

enum class KnownFolder {
    home,
    roaming_data,  ///< Per-user application data: RoamingAppData, or `XDG_DATA_HOME`.
    local_data,    ///< LocalAppData. On Linux the same folder as `roaming_data`.
    desktop,
    downloads,
    documents,
};

/// Where the system says the folder is. It need not exist.
std::optional<Path> known_folder(KnownFolder folder);

/// The current user's temporary folder.
Path temporary_folder();

/// The tops of the file system that exist: the drives ("C:\") in order, or "/" alone.
std::vector<Path> file_system_roots();

std::optional<Path> executable_path();

/// Where this machine's SSH server keeps its host keys: "/etc/ssh", or "ssh" in ProgramData. It need not exist.
Path ssh_server_folder();

/// The folders of `PATH`, in order, as written; an empty entry is "." (the current folder).
std::vector<Path> program_search_path();

}  // namespace tessaron::platform
