#pragma once

#include <optional>
#include <string>

#include "base/task.h"

namespace tessaron::sftp {
struct RemoteFiles;
}

namespace tessaron::mcp {

/// Copies a file of up to 2 MiB, byte for byte, into a private folder on its host, and gives the copy's path. It gives
/// nothing when that cannot be done, and never replaces an earlier backup.
Async<std::optional<std::string>> backup_remote_file(sftp::RemoteFiles& files, std::string path);

/// Whether `path` is a backup in the folder that holds the backups of a user with that home: the home's own folder,
/// or the shared one where the home is unknown.
bool is_backup_path(std::string_view path, std::string_view home);

/// Reads a backup that neither is nor lies behind a link.
Task<std::string> read_backup(sftp::RemoteFiles& files, std::string backup);

}  // namespace tessaron::mcp
