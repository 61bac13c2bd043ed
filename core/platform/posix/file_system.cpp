#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/handle.h"
#include "platform/posix/system_call.h"

namespace tessaron::platform {

using namespace posix;

namespace {

FileKind kind_of(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::regular;
    if (S_ISDIR(mode)) return FileKind::directory;
    return S_ISLNK(mode) ? FileKind::symlink : FileKind::other;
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

IoResult<> remove_tree(const Path& folder) {
    // With a final separator the system would follow a link, and empty its target.
    Path named = folder;
    while (!named.has_filename() && named.has_relative_path()) named = named.parent_path();
    const auto status = file_status(named, Links::no_follow);
    if (!status) return std::unexpected(status.error());
    if (!status->is_directory() && !status->is_symlink()) return io_failure(std::errc::not_a_directory);
    std::error_code error;
    std::filesystem::remove_all(named, error);
    if (error) return std::unexpected(error);
    return {};
}

}  // namespace tessaron::platform
