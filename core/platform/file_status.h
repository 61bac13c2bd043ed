#pragma once

#include <cstdint>

namespace tessaron::platform {

enum class FileKind { regular, directory, symlink, other };

/// Whether a symbolic link in the last component of a path stands for its target.
enum class Links { follow, no_follow };

/// Who may use a new file or folder: whoever the user's defaults allow, or the user alone (0600, 0700).
enum class Access { usual, owner_only };

/// Who owns a file: the account that the process runs as, the system's own account, or another.
enum class Owner { user, system, other };

struct FileStatus {
    FileKind kind = FileKind::other;
    std::uint64_t size = 0;
    std::int64_t modified_seconds = 0;  ///< Since 1970, rounded down; negative before.
    std::int64_t created_seconds = 0;   ///< The modification time where the file system keeps no birth time.
    /// POSIX bits, 07777. Windows gives 0666 or 0444 by the read-only attribute, folders with 0111; where it can read
    /// the access list (`modes_known`), the bits of group and others are what that list allows accounts other than
    /// the user, the system and the administrators.
    std::uint32_t permissions = 0;
    /// Together they tell one file from another that took its name. Both 0 in a folder listing on Windows.
    std::uint64_t device = 0;
    std::uint64_t node = 0;
    /// Nanoseconds since 1970, 0 where unknown. Nobody can set the change time back, which makes it the witness of a
    /// file rewritten and then dated as before.
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    /// Where they cannot be read, as in a folder listing on Windows or from a handle that may not read its access list,
    /// the user's, and `modes_known` false.
    Owner owner = Owner::user;
    bool modes_known = false;
    /// Whether its group, where that may write to it, holds nobody but the user (POSIX).
    bool group_is_users_alone = false;

    bool is_file() const { return kind == FileKind::regular; }
    bool is_directory() const { return kind == FileKind::directory; }
    bool is_symlink() const { return kind == FileKind::symlink; }
    /// Whether accounts other than the owner may change it (for a folder: add, remove and rename in it).
    bool others_may_write() const { return modes_known && (permissions & 022) != 0; }
    /// The same, where a group of the user's own counts as the user: a folder that only the user may change.
    bool strangers_may_write() const {
        return modes_known && ((permissions & 002) != 0 || ((permissions & 020) != 0 && !group_is_users_alone));
    }
    bool others_may_read() const { return modes_known && (permissions & 044) != 0; }
    bool is_same_file(const FileStatus& other) const {
        return node != 0 && device == other.device && node == other.node;
    }
};

}  // namespace tessaron::platform
