#pragma once

#include <string>
#include <vector>

#include "platform/file_status.h"
#include "platform/io_result.h"
#include "platform/path.h"

namespace tessaron::platform {

IoResult<FileStatus> file_status(const Path& path, Links links = Links::follow);

/// These three follow links and answer false for whatever cannot be examined.
bool path_exists(const Path& path);
bool is_file(const Path& path);
bool is_folder(const Path& path);

struct FolderEntry {
    Path path;
    FileStatus status;  ///< Of the entry itself: links are not followed.
};

/// The entries in the system's order, without those that cannot be examined.
IoResult<std::vector<FolderEntry>> list_folder(const Path& folder);

/// The absolute path with every link resolved. The file must exist.
IoResult<Path> canonical_path(const Path& path);

/// Creates one folder. Fails with `file_exists` when anything has that name. `permissions` are POSIX bits, which the
/// user's umask narrows, and `owner_only` further.
IoResult<> create_folder(const Path& folder, Access access = Access::usual, std::uint32_t permissions = 0777);

/// Creates the folder and its missing parents, each with `access`. A folder that exists is left as it is.
IoResult<> create_folders(const Path& folder, Access access = Access::usual);

/// Takes away everybody's rights but the owner's (0600, or 0700 for a folder).
IoResult<> restrict_to_owner(const Path& path);

/// Renames in one step, replacing a file at `to`: a reader finds the old file or the new one, never neither.
IoResult<> replace_file(const Path& from, const Path& to);

/// Renames, or fails with `file_exists` when anything is at `to`.
IoResult<> rename_without_replacing(const Path& from, const Path& to);

/// Makes the renames in a folder survive a power cut, where the system needs telling. A file system that cannot be
/// told is no failure.
IoResult<> sync_folder(const Path& folder);

/// Copies a file with its permissions, never wider even for a moment. Fails with `file_exists` when anything is at
/// `to`, and leaves no partial copy.
IoResult<> copy_to_new_file(const Path& from, const Path& to);

/// Removes a file or a link, never a folder.
IoResult<> remove_file(const Path& path);

/// Removes a folder only while it is empty; a link is not followed.
IoResult<> remove_empty_folder(const Path& folder);

/// Removes a folder with everything in it. Links are removed, not followed. A missing folder is an error.
IoResult<> remove_tree(const Path& folder);

}  // namespace tessaron::platform
