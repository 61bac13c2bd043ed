#pragma once

#include "base/task.h"

// Changes to the remote tree. Each stops at its first failure and undoes nothing; none follows a link inside a tree.

namespace tessaron::sftp {

class Client;
struct RemoteFiles;

/// Creates the directory and its missing parents.
Task<void> remote_mkdir(RemoteFiles& files, std::string path);
/// The same for a normalised path.
Task<void> remote_mkdir_all(Client& client, std::string_view path);
/// Creates one directory unless something of that name exists, with `mode` from its creation where given.
Task<void> ensure_remote_directory(Client& client, std::string_view path, std::optional<uint32_t> mode = std::nullopt);

/// Never touches a file that exists.
Task<void> remote_create_empty_file(RemoteFiles& files, std::string path);

Task<void> remote_rename(RemoteFiles& files, std::string old_path, std::string new_path);

Result<uint32_t> parse_chmod_mode(std::string_view text);
Task<void> remote_chmod(RemoteFiles& files, std::string path, std::string mode, bool recursive);

/// A directory goes, with all that is in it, only if `is_dir` says that the caller expects one.
Task<void> remote_delete(RemoteFiles& files, std::string path, bool is_dir);

}  // namespace tessaron::sftp
