#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/handle.h"
#include "platform/posix/account.h"
#include "platform/posix/system_call.h"

namespace tessaron::platform {

using namespace posix;

namespace {

FileKind kind_of(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::regular;
    if (S_ISDIR(mode)) return FileKind::directory;
    return S_ISLNK(mode) ? FileKind::symlink : FileKind::other;
}

/// Whether the file has an access list beyond its mode. Its group bits then show the most that any account named in the
/// list may do, and not what the group may: another account may write where only the user's group seems to. Where it
/// cannot be told, it is taken to have one.
bool has_access_list(int folder, const char* name, int flags) {
    const std::string_view given = name;
    std::string path(given);
    if (folder != AT_FDCWD && !given.starts_with('/')) {
        path = "/proc/self/fd/" + std::to_string(folder);
        if (!given.empty()) (path += '/') += given;
    }
    const bool at_link = (flags & AT_SYMLINK_NOFOLLOW) != 0 && !given.empty();
    constexpr const char* list = "system.posix_acl_access";
    const ssize_t size =
        at_link ? ::lgetxattr(path.c_str(), list, nullptr, 0) : ::getxattr(path.c_str(), list, nullptr, 0);
    return size >= 0 || (errno != ENODATA && errno != ENOTSUP);
}

}  // namespace

IoResult<FileStatus> posix::status_at(int folder, const char* name, int flags) {
    struct statx found{};
    if (::statx(folder, name, flags, STATX_BASIC_STATS | STATX_BTIME, &found) != 0) return last_error();
    return FileStatus{
        .kind = kind_of(found.stx_mode),
        .size = found.stx_size,
        .modified_seconds = found.stx_mtime.tv_sec,
        .created_seconds = (found.stx_mask & STATX_BTIME) != 0 ? found.stx_btime.tv_sec : found.stx_mtime.tv_sec,
        .permissions = found.stx_mode & 07777U,
        .device = (std::uint64_t{found.stx_dev_major} << 32) | found.stx_dev_minor,
        .node = found.stx_ino,
        .modified_ns = found.stx_mtime.tv_sec * 1'000'000'000LL + found.stx_mtime.tv_nsec,
        .changed_ns = found.stx_ctime.tv_sec * 1'000'000'000LL + found.stx_ctime.tv_nsec,
        .owner = found.stx_uid == ::geteuid() ? Owner::user
                 : found.stx_uid == 0         ? Owner::system
                                              : Owner::other,
        .modes_known = true,
        .group_is_users_alone = (found.stx_mode & S_IWGRP) != 0 && found.stx_gid == ::getegid() &&
                                group_is_users_alone() && !has_access_list(folder, name, flags),
    };
}

IoResult<FileStatus> file_status(const Path& path, Links links) {
    return status_at(AT_FDCWD, path.c_str(), links == Links::no_follow ? AT_SYMLINK_NOFOLLOW : 0);
}

IoResult<std::vector<FolderEntry>> list_folder(const Path& folder) {
    std::vector<FolderEntry> entries;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (const auto status = file_status(it->path(), Links::no_follow)) entries.push_back({it->path(), *status});
    }
    if (error) return std::unexpected(error);
    return entries;
}

IoResult<Path> canonical_path(const Path& path) {
    std::error_code error;
    Path resolved = std::filesystem::canonical(path, error);
    if (error) return std::unexpected(error);
    return resolved;
}

IoResult<> create_folder(const Path& folder, Access access, std::uint32_t permissions) {
    return checked(::mkdir(folder.c_str(), (permissions & 0777) & (access == Access::owner_only ? 0700 : 0777)));
}

IoResult<> restrict_to_owner(const Path& path) {
    return checked(::chmod(path.c_str(), is_folder(path) ? 0700 : 0600));
}

IoResult<> replace_file(const Path& from, const Path& to) {
    return checked(::rename(from.c_str(), to.c_str()));
}

IoResult<> rename_without_replacing(const Path& from, const Path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return last_error();
    // Some network file systems lack the flag. Looking first is the best that they allow.
    if (file_status(to, Links::no_follow)) return io_failure(std::errc::file_exists);
    return replace_file(from, to);
}

IoResult<> sync_folder(const Path& folder) {
    const Handle handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!handle) return last_error();
    if (::fsync(handle.get()) == 0 || errno == EINVAL || errno == ENOTSUP) return {};
    return last_error();
}

IoResult<> remove_file(const Path& path) {
    return checked(::unlink(path.c_str()));
}

IoResult<> remove_empty_folder(const Path& folder) {
    return checked(::rmdir(folder.c_str()));
}

namespace {

/// Each folder inside holds a descriptor while it is emptied.
constexpr size_t deepest_removal = 256;

/// The names in a folder open as `folder`, but "." and "..".
IoResult<std::vector<std::string>> names_at(int folder) {
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return last_error();
    DIR* listing = ::fdopendir(copy);
    if (listing == nullptr) {
        const auto error = last_error();
        ::close(copy);
        return error;
    }
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
        errno = 0;
    }
    const int failed = errno;
    ::closedir(listing);
    if (failed != 0) return std::unexpected(std::error_code(failed, std::generic_category()));
    return names;
}

/// Empties the folder open as `folder` by its descriptor, never by a path: a folder inside that another account
/// swaps for a link meanwhile is removed as a link, and nothing behind it is touched.
IoResult<> empty_at(int folder, size_t depth) {
    if (depth > deepest_removal) return io_failure(std::errc::filename_too_long);
    // Until nothing is left: entries made while it runs are found by the next listing.
    for (int pass = 0; pass < 8; ++pass) {
        const IoResult<std::vector<std::string>> names = names_at(folder);
        if (!names) return std::unexpected(names.error());
        if (names->empty()) return {};
        for (const std::string& name : *names) {
            if (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT) continue;
            if (errno != EISDIR && errno != EPERM) return last_error();
            const Handle inner(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!inner) {
                // No longer a folder: whatever stands there now is removed as it is.
                if (errno != ENOTDIR && errno != ELOOP) return last_error();
                if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) return last_error();
                continue;
            }
            if (const IoResult<> emptied = empty_at(inner.get(), depth + 1); !emptied) return emptied;
            if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) return last_error();
        }
    }
    return io_failure(std::errc::directory_not_empty);
}

}  // namespace

IoResult<> remove_tree(const Path& folder) {
    // With a final separator the system would follow a link, and empty its target.
    Path named = folder;
    while (!named.has_filename() && named.has_relative_path()) named = named.parent_path();
    const auto status = file_status(named, Links::no_follow);
    if (!status) return std::unexpected(status.error());
    if (status->is_symlink()) return remove_file(named);
    if (!status->is_directory()) return io_failure(std::errc::not_a_directory);
    const Handle opened(::open(named.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!opened) return last_error();
    if (const IoResult<> emptied = empty_at(opened.get(), 0); !emptied) return emptied;
    return remove_empty_folder(named);
}

}  // namespace tessaron::platform
