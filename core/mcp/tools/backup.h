#pragma once

#include <optional>
#include <string>

#include "base/task.h"

namespace tessaron::sftp {
struct RemoteFiles;
}

namespace tessaron::mcp {

struct Backup {
    std::optional<std::string> path;  ///< where the copy is
    /// Why a file that is there has no copy: the change goes on without one, and the caller says so.
    std::optional<std::string> missed;
};

/// Copies a file of up to 2 MiB, byte for byte, into a private folder on its host, and gives the copy's path. It gives
/// no path when that cannot be done, and then, unless nothing is there or it is a folder, why; it never replaces an
/// earlier backup. The folder is the home's own, or, where the
/// home is unknown, one made for this copy under a fresh name in `/tmp`: never one that another account could have
/// made first.
Async<Backup> backup_remote_file(sftp::RemoteFiles& files, std::string path);

/// Whether `path` is a backup in a folder that holds the backups of this session's user: the home's own folder, or
/// where the home is unknown, one that this session made.
bool is_backup_path(const sftp::RemoteFiles& files, std::string_view path, std::string_view home);

/// Reads a backup that neither is nor lies behind a link.
Task<std::string> read_backup(sftp::RemoteFiles& files, std::string backup);

}  // namespace tessaron::mcp
