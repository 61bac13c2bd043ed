/*
 * Implements files and folders over Win32 handles and paths. File::open turns an OpenMode into
 * rights and a disposition, then checks the opened handle for a link before it empties anything.
 * Reads and writes pass through transfer, which splits and repeats the system call, with an offset
 * for the _at methods and with the file's own position otherwise. Folder works by path: it checks
 * that a name is a single entry, joins it to path_ and leaves the rest to File or the file system
 * functions.
 */
#include "platform/file.h"

#include <algorithm>
#include <optional>

#include "platform/file_system.h"
#include "platform/windows/security.h"

namespace tessaron::platform {
namespace {

using namespace windows;

/// Locks bar reading and writing here, so the advisory lock is on a byte that no file reaches.
constexpr std::uint64_t lock_offset = std::uint64_t{1} << 62;
// Fits a DWORD, the type the system counts bytes in: a buffer of 2.5 GiB goes as 1, 1 and 0.5 GiB.
constexpr std::size_t largest_transfer = 1 << 30;

struct Opening {
    DWORD rights;
    DWORD disposition;
};

Opening opening_for(OpenMode mode) {
    constexpr DWORD both = FILE_GENERIC_READ | FILE_GENERIC_WRITE;
    switch (mode) {
        case OpenMode::read: return {FILE_GENERIC_READ, OPEN_EXISTING};
        case OpenMode::update: return {both, OPEN_EXISTING};
        case OpenMode::create_new: return {both, CREATE_NEW};
        case OpenMode::overwrite: return {both, OPEN_ALWAYS};  // Emptied once it is known not to be a link.
        // What stays is FILE_APPEND_DATA, with which the system puts each write at the end of the
        // file.
        case OpenMode::append: return {both & ~FILE_WRITE_DATA, OPEN_ALWAYS};
    }
    std::unreachable();
}

OVERLAPPED position(std::uint64_t offset) {
    OVERLAPPED at{};
    // The offset 0x100000005 splits into 5 here and 1 in OffsetHigh.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

/// Repeats `ReadFile` or `WriteFile` until all is done or the file ends.
IoResult<std::size_t> transfer(auto call, HANDLE file, auto bytes, std::optional<std::uint64_t> offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        OVERLAPPED at = position(offset.value_or(0) + done);
        const auto wanted = static_cast<DWORD>(std::min(bytes.size() - done, largest_transfer));
        DWORD count = 0;
        // Reading at an offset past the end fails with ERROR_HANDLE_EOF, while reading by the
        // file's own position succeeds with a count of 0; both leave the loop below.
        if (!call(file, &bytes[done], wanted, &count, offset ? &at : nullptr) && ::GetLastError() != ERROR_HANDLE_EOF) {
            return last_error();
        }
        if (count == 0) break;
        done += count;
    }
    return done;
}

IoResult<> write_all(HANDLE file, std::string_view bytes, std::optional<std::uint64_t> offset) {
    const auto done = transfer(::WriteFile, file, bytes, offset);
    if (!done) return std::unexpected(done.error());
    // transfer stops short without an error when the system takes no bytes, which for a write is a
    // failure.
    if (*done < bytes.size()) return io_failure(std::errc::io_error);
    return {};
}

}  // namespace

IoResult<File> File::open(const Path& path, OpenMode mode, OpenOptions options) {
    auto security = Security::create(options.access);
    if (!security) return std::unexpected(security.error());
    const auto [rights, disposition] = opening_for(mode);
    // create_new must meet the link itself, or it could create the file that a dangling link
    // points to.
    const bool stop_at_link = options.links == Links::no_follow || mode == OpenMode::create_new;
    File file(adopt(::CreateFileW(path.c_str(), rights, share_everything, security->attributes(), disposition,
                                  stop_at_link ? FILE_FLAG_OPEN_REPARSE_POINT : FILE_ATTRIBUTE_NORMAL, nullptr)),
              {});
    if (!file.handle_) {
        // Kept before is_folder runs, whose own calls may replace the thread's last error. Without
        // FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened here, so it gets a clearer error.
        const auto error = last_error();
        if (!is_folder(path)) return error;
        return io_failure(mode == OpenMode::create_new ? std::errc::file_exists : std::errc::is_a_directory);
    }
    file.path_ = path;
    // A handle that followed a link shows the target, so this refuses only links opened as
    // themselves.
    if (const auto status = file.status(); status && status->is_symlink()) {
        return io_failure(std::errc::too_many_symbolic_link_levels);
    }
    if (mode == OpenMode::overwrite) {
        if (const auto emptied = file.truncate(0); !emptied) return std::unexpected(emptied.error());
    }
    return file;
}

IoResult<Folder> Folder::open(const Path& path) {
    if (!is_folder(path)) return io_failure(std::errc::not_a_directory);
    return Folder({}, path);
}

IoResult<FileStatus> Folder::status() const {
    return file_status(path_);
}

namespace {

// Accepts one component only: a\b and C:x have a parent path and are refused, as are the empty
// name and both dot names.
bool is_entry_name(const Path& name) {
    return !name.empty() && !name.has_parent_path() && name != "." && name != "..";
}

}  // namespace

IoResult<File> Folder::open_file(const Path& name, OpenMode mode, OpenOptions options) const {
    if (!is_entry_name(name)) return io_failure(std::errc::invalid_argument);
    // Overrides the caller's choice, so an entry that is a link is refused whatever the options
    // say.
    options.links = Links::no_follow;
    return File::open(path_ / name, mode, options);
}

IoResult<> Folder::rename_entry(const Path& from, const Path& to, bool replace) const {
    if (!is_entry_name(from) || !is_entry_name(to)) return io_failure(std::errc::invalid_argument);
    return replace ? replace_file(path_ / from, path_ / to) : rename_without_replacing(path_ / from, path_ / to);
}

IoResult<> Folder::remove_entry(const Path& name) const {
    if (!is_entry_name(name)) return io_failure(std::errc::invalid_argument);
    return remove_file(path_ / name);
}

IoResult<> Folder::sync() const {
    return sync_folder(path_);
}

IoResult<std::vector<std::pair<Path, FileStatus>>> Folder::folders_above() const {
    return std::vector<std::pair<Path, FileStatus>>{};
}

IoResult<std::size_t> File::read(std::span<char> buffer) {
    return transfer(::ReadFile, handle_.get(), buffer, std::nullopt);
}

IoResult<std::size_t> File::read_at(std::uint64_t offset, std::span<char> buffer) const {
    return transfer(::ReadFile, handle_.get(), buffer, offset);
}

IoResult<> File::write(std::string_view bytes) {
    return write_all(handle_.get(), bytes, std::nullopt);
}

IoResult<> File::write_at(std::uint64_t offset, std::string_view bytes) const {
    return write_all(handle_.get(), bytes, offset);
}

IoResult<FileStatus> File::status() const {
    return status_of(handle_.get());
}

IoResult<> File::truncate(std::uint64_t size) const {
    // A handle that appends lacks the right to change what is there.
    const Handle writer = adopt(::ReOpenFile(handle_.get(), GENERIC_WRITE, share_everything, 0));
    if (!writer) return last_error();
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return checked(::SetFileInformationByHandle(writer.get(), FileEndOfFileInfo, &end, sizeof end));
}

IoResult<> File::set_permissions(std::uint32_t permissions) const {
    FILE_BASIC_INFO info{};
    if (!::GetFileInformationByHandleEx(handle_.get(), FileBasicInfo, &info, sizeof info)) return last_error();
    // FILE_ATTRIBUTE_NORMAL is valid only by itself, so it is taken out before the rest are
    // combined.
    const DWORD others = info.FileAttributes & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_NORMAL);
    // Only the owner's write bit counts: 0444 sets the read-only attribute, 0644 clears it.
    const DWORD attributes = others | ((permissions & 0200) == 0 ? FILE_ATTRIBUTE_READONLY : 0);
    info = {};  // A zero leaves its field alone.
    // With read-only cleared and nothing else set, attributes is 0, which would change nothing;
    // FILE_ATTRIBUTE_NORMAL does clear it.
    info.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
    return checked(::SetFileInformationByHandle(handle_.get(), FileBasicInfo, &info, sizeof info));
}

IoResult<> File::lock() const {
    OVERLAPPED at = position(lock_offset);
    // Waits until the byte is free. try_lock and unlock must name the same offset and length, or
    // they would concern another lock.
    return checked(::LockFileEx(handle_.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at));
}

IoResult<bool> File::try_lock() const {
    OVERLAPPED at = position(lock_offset);
    if (::LockFileEx(handle_.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return true;
    if (::GetLastError() == ERROR_LOCK_VIOLATION) return false;
    return last_error();
}

void File::unlock() const {
    OVERLAPPED at = position(lock_offset);
    ::UnlockFileEx(handle_.get(), 0, 1, 0, &at);
}

void File::start_sync() const {
    // The cache manager writes behind by itself, and cannot be asked to without waiting for it.
}

IoResult<> File::sync() const {
    // Needs the right to write, so a file opened with OpenMode::read gets an error.
    return checked(::FlushFileBuffers(handle_.get()));
}

}  // namespace tessaron::platform
