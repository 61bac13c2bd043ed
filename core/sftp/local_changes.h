#pragma once

#include "base/result.h"

// What the file manager may do to the local disk. Every call blocks.

namespace tessaron::sftp {

/// Whether the path is a root, a drive, a share, a system folder or the home folder, as typed or as resolved.
bool is_protected_local_path(std::string_view text);

/// Removes a file, or with `is_dir` a whole folder. A link is removed, never followed.
Result<void> local_delete_guarded(std::string_view path, bool is_dir);

/// Fails when something has the new name, unless the user chose to `replace` it.
Result<void> local_rename_checked(std::string_view old_path, std::string_view new_path, bool replace = false);

Result<void> local_mkdir_checked(std::string_view path);

}  // namespace tessaron::sftp
