/*
 * Implements files and folders on descriptors. Files are opened through `open_at`, which turns a
 * mode and options into flags and refuses folders. Reads and writes run through `transfer`, which
 * continues after partial results. A `Folder` keeps a descriptor and reaches its entries relative
 * to it, so its calls stay with the same folder even when its path is renamed or replaced.
 * Failures come back as `IoResult` errors taken from `errno`, which must be read before another
 * call changes it.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/system_call.h"

namespace tessaron::platform {
namespace {

using namespace posix;

int open_flags(OpenMode mode) {
    switch (mode) {
        case OpenMode::read: return O_RDONLY;
        case OpenMode::update: return O_RDWR;
        case OpenMode::create_new: return O_RDWR | O_CREAT | O_EXCL;
        case OpenMode::overwrite: return O_RDWR | O_CREAT | O_TRUNC;
        case OpenMode::append: return O_RDWR | O_CREAT | O_APPEND;
    }
    std::unreachable();
}

/// Repeats `step`, which is given the count done so far, until `size` bytes are done or it moves nothing.
IoResult<std::size_t> transfer(std::size_t size, auto step) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t count = uninterrupted([&] { return step(done); });
        if (count < 0) return last_error();
        // For a read, zero means the end of the file, and the caller gets the shorter count. An
        // error, by contrast, discards the count done so far.
        if (count == 0) break;
        done += static_cast<std::size_t>(count);
    }
    return done;
}

IoResult<> transfer_all(std::size_t size, auto step) {
    const auto done = transfer(size, step);
    if (!done) return std::unexpected(done.error());
    // A write that stops moving bytes has failed, even though the system reported no error.
    if (*done < size) return io_failure(std::errc::io_error);
    return {};
}

/// One entry of a folder: neither a path through it nor the folder itself or its parent.
bool is_entry_name(const Path& name) {
    return !name.empty() && !name.has_parent_path() && name != "." && name != "..";
}

/// `open` or, within `folder`, `openat`.
IoResult<Handle> open_at(int folder, const Path& path, OpenMode mode, const OpenOptions& options) {
    const int link_flag = options.links == Links::no_follow ? O_NOFOLLOW : 0;
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer, and O_NOCTTY keeps a
    // terminal from becoming the process's controlling one. O_CLOEXEC keeps the descriptor out of
    // programs started later.
    const int flags = open_flags(mode) | link_flag | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    // Owner-only access strips the group and other bits from what was asked: 0644 becomes 0600.
    // The process's umask may take away more.
    const mode_t permissions = (options.permissions & 0777) & (options.access == Access::owner_only ? 0700 : 0777);
    Handle handle(uninterrupted([&] { return ::openat(folder, path.c_str(), flags, permissions); }));
    if (!handle) return last_error();
    // The system lets a folder be opened for reading, so that case has to be found here. The
    // descriptor is asked and not the path, which could name something else by now.
    if (const auto status = status_at(handle.get(), "", AT_EMPTY_PATH); status && status->is_directory()) {
        return io_failure(std::errc::is_a_directory);
    }
    return handle;
}

}  // namespace

IoResult<File> File::open(const Path& path, OpenMode mode, OpenOptions options) {
    auto handle = open_at(AT_FDCWD, path, mode, options);
    if (!handle) return std::unexpected(handle.error());
    return File(*std::move(handle), path);
}

IoResult<Folder> Folder::open(const Path& path) {
    // O_PATH needs no read permission on the folder itself. The descriptor serves as the base of
    // the `*at` calls but cannot read or flush.
    Handle handle(uninterrupted([&] { return ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }));
    if (!handle) return last_error();
    return Folder(std::move(handle), path);
}

IoResult<FileStatus> Folder::status() const {
    return status_at(handle_.get(), "", AT_EMPTY_PATH);
}

IoResult<File> Folder::open_file(const Path& name, OpenMode mode, OpenOptions options) const {
    if (!is_entry_name(name)) return io_failure(std::errc::invalid_argument);
    // Overrides the caller's choice: a link under this name could lead out of the folder.
    options.links = Links::no_follow;
    auto handle = open_at(handle_.get(), name, mode, options);
    if (!handle) return std::unexpected(handle.error());
    return File(*std::move(handle), path_ / name);
}

IoResult<> Folder::rename_entry(const Path& from, const Path& to, bool replace) const {
    if (!is_entry_name(from) || !is_entry_name(to)) return io_failure(std::errc::invalid_argument);
    const int folder = handle_.get();
    if (replace) return checked(::renameat(folder, from.c_str(), folder, to.c_str()));
    // The flag makes the check and the rename one step, so no other process can create `to` in
    // between. An existing target ends here with EEXIST, which compares as `file_exists`.
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return last_error();
    // Some network file systems lack the flag. Looking first is the best that they allow.
    if (status_at(folder, to.c_str(), AT_SYMLINK_NOFOLLOW)) return io_failure(std::errc::file_exists);
    return checked(::renameat(folder, from.c_str(), folder, to.c_str()));
}

IoResult<> Folder::remove_entry(const Path& name) const {
    if (!is_entry_name(name)) return io_failure(std::errc::invalid_argument);
    // Without AT_REMOVEDIR this refuses a folder.
    return checked(::unlinkat(handle_.get(), name.c_str(), 0));
}

IoResult<> Folder::sync() const {
    // A descriptor opened only to name the folder cannot be flushed: one that reads it can, and it is the same folder.
    const Handle readable(
        uninterrupted([&] { return ::openat(handle_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (!readable) return last_error();
    // Some file systems cannot flush a folder and answer EINVAL or ENOTSUP. That counts as
    // success, since a caller could do no more.
    if (::fsync(readable.get()) == 0 || errno == EINVAL || errno == ENOTSUP) return {};
    return last_error();
}

IoResult<std::vector<std::pair<Path, FileStatus>>> Folder::folders_above() const {
    // Where the folder is now, whatever path opened it.
    std::string place(4096, '\0');
    const std::string link = "/proc/self/fd/" + std::to_string(handle_.get());
    const ssize_t size = ::readlink(link.c_str(), place.data(), place.size());
    if (size < 0) return last_error();
    place.resize(static_cast<std::size_t>(size));
    // `readlink` cuts long results without an error, so a full buffer may hold only part of the
    // path and is refused.
    if (!place.starts_with('/') || place.size() == 4096) return io_failure(std::errc::no_such_file_or_directory);
    std::vector<std::pair<Path, FileStatus>> found;
    // Then the folders that hold each name of the path that it was opened by, links followed: a link on the way is
    // as good as the folder that holds it.
    std::error_code error;
    const Path given = std::filesystem::absolute(path_, error);
    if (error) return std::unexpected(error);
    // The first path comes resolved from the system, so its parents are looked at without
    // following links. The second is as the caller gave it and may lead through links, which are
    // followed.
    for (const auto& [start, links] : {std::pair{Path(place), AT_SYMLINK_NOFOLLOW}, std::pair{given, 0}}) {
        // Begins at the parent, so the folder itself is not listed: "/a/b/c" gives "/a/b", "/a"
        // and "/". Folders common to both paths appear twice.
        for (Path above = start.parent_path(); !above.empty(); above = above.parent_path()) {
            auto status = status_at(AT_FDCWD, above.c_str(), links);
            if (!status) return std::unexpected(status.error());
            found.emplace_back(above, *status);
            // The root is its own parent, and without this the loop would not end.
            if (above == above.parent_path()) break;
        }
    }
    return found;
}

IoResult<std::size_t> File::read(std::span<char> buffer) {
    return transfer(buffer.size(),
                    [&](std::size_t done) { return ::read(handle_.get(), &buffer[done], buffer.size() - done); });
}

IoResult<std::size_t> File::read_at(std::uint64_t offset, std::span<char> buffer) const {
    return transfer(buffer.size(), [&](std::size_t done) {
        // `pread` leaves the file's position alone, so calls at an offset do not disturb `read`
        // and `write`. Each step adds what is done to both the buffer index and the offset.
        return ::pread(handle_.get(), &buffer[done], buffer.size() - done, static_cast<off_t>(offset + done));
    });
}

IoResult<> File::write(std::string_view bytes) {
    return transfer_all(bytes.size(),
                        [&](std::size_t done) { return ::write(handle_.get(), &bytes[done], bytes.size() - done); });
}

IoResult<> File::write_at(std::uint64_t offset, std::string_view bytes) const {
    return transfer_all(bytes.size(), [&](std::size_t done) {
        return ::pwrite(handle_.get(), &bytes[done], bytes.size() - done, static_cast<off_t>(offset + done));
    });
}

IoResult<FileStatus> File::status() const {
    return status_at(handle_.get(), "", AT_EMPTY_PATH);
}

IoResult<> File::truncate(std::uint64_t size) const {
    // A size beyond the end makes the file longer, and the added part reads as zeros.
    return checked(uninterrupted([&] { return ::ftruncate(handle_.get(), static_cast<off_t>(size)); }));
}

IoResult<> File::set_permissions(std::uint32_t permissions) const {
    // Unlike the permissions given on opening, these are not reduced by the umask.
    return checked(::fchmod(handle_.get(), permissions));
}

IoResult<> File::lock() const {
    // The lock belongs to the open file, so two opens of one path exclude each other even within a
    // process. It binds only those who ask for it: plain reads and writes go ahead.
    return checked(uninterrupted([&] { return ::flock(handle_.get(), LOCK_EX); }));
}

IoResult<bool> File::try_lock() const {
    if (uninterrupted([&] { return ::flock(handle_.get(), LOCK_EX | LOCK_NB); }) == 0) return true;
    // Another holder is an ordinary answer, not an error.
    if (errno == EWOULDBLOCK) return false;
    return last_error();
}

void File::unlock() const {
    ::flock(handle_.get(), LOCK_UN);
}

// Only starts writing the changed pages out, from offset 0 to the end (a length of 0), and does
// not wait for them. It promises nothing about what survives a power loss; `sync` is still needed
// for that.
void File::start_sync() const {
    ::sync_file_range(handle_.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
}

IoResult<> File::sync() const {
    return checked(uninterrupted([&] { return ::fsync(handle_.get()); }));
}

}  // namespace tessaron::platform
