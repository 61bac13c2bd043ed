#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_status.h"
#include "platform/handle.h"
#include "platform/io_result.h"
#include "platform/path.h"

namespace tessaron::platform {

enum class OpenMode {
    read,        ///< An existing file, for reading only. Every other mode reads and writes.
    update,      ///< An existing file, kept as it is.
    create_new,  ///< Fails with `file_exists` when anything has that name, a dangling link included.
    overwrite,   ///< Created or emptied.
    append,      ///< Created when missing; `write` always adds at the end, whatever other processes do.
};

struct OpenOptions {
    Access access = Access::usual;  ///< Applies when the file is created.
    /// The POSIX permissions of a created file, which the user's umask narrows; narrowed further by `owner_only`.
    /// Windows ignores them.
    std::uint32_t permissions = 0666;
    Links links = Links::follow;  ///< With `no_follow`, opening a link fails.
};

/// An open file. Every call blocks. The positional calls may run on several threads at once; do not mix them with
/// `read` and `write`, whose position they may move.
class File {
public:
    /// Never waits for the other end of a FIFO. A folder fails with `is_a_directory`.
    static IoResult<File> open(const Path& path, OpenMode mode, OpenOptions options = {});

    const Path& path() const { return path_; }

    /// Reads on from the last call. Fills the buffer unless the file ends first.
    IoResult<std::size_t> read(std::span<char> buffer);
    /// Fills the buffer unless the file ends first.
    IoResult<std::size_t> read_at(std::uint64_t offset, std::span<char> buffer) const;
    /// Writes all of `bytes`, on from the last call.
    IoResult<> write(std::string_view bytes);
    /// Writes all of `bytes`.
    IoResult<> write_at(std::uint64_t offset, std::string_view bytes) const;

    IoResult<FileStatus> status() const;
    IoResult<std::uint64_t> size() const;
    IoResult<> truncate(std::uint64_t size) const;
    /// Sets POSIX permission bits. Windows keeps only whether the owner may write.
    IoResult<> set_permissions(std::uint32_t permissions) const;

    /// Waits for the exclusive advisory lock, which keeps out every other `File` that asks for it, in this process or
    /// another, until `unlock` or closing.
    IoResult<> lock() const;
    /// The same without waiting: false when somebody else holds it. The system lets go of it when the process ends,
    /// however it ends.
    IoResult<bool> try_lock() const;
    void unlock() const;

    /// Sets what has been written on its way to the disk, so that a later `sync` has less to wait for. A hint only:
    /// that `sync` reports what went wrong.
    void start_sync() const;
    /// Returns once the data is on the disk.
    IoResult<> sync() const;
    /// The file is closed whether or not the sync succeeds.
    IoResult<> sync_and_close();
    void close() { handle_ = {}; }

private:
    friend class Folder;
    File(Handle handle, Path path) : handle_(std::move(handle)), path_(std::move(path)) {}

    Handle handle_;
    Path path_;
};

/// An open folder, in which files are opened by name, never through a link in that name. Its status is the folder's
/// that was opened, whatever is given its path later, so that what is judged of it holds for what is opened in it.
class Folder {
public:
    /// Links on the way to it are followed.
    static IoResult<Folder> open(const Path& path);

    const Path& path() const { return path_; }
    IoResult<FileStatus> status() const;
    /// Opens `name`, one entry of the folder; a link there fails, whatever `options.links` says.
    IoResult<File> open_file(const Path& name, OpenMode mode, OpenOptions options = {}) const;
    /// Gives the entry `from` the name `to`, both of this folder, even where its path now leads to another folder.
    /// Without `replace` it fails with `file_exists` when anything has that name.
    IoResult<> rename_entry(const Path& from, const Path& to, bool replace) const;
    /// Removes the entry `name`, a link as a link.
    IoResult<> remove_entry(const Path& name) const;
    /// Returns once the folder's entries are on the disk; a file system that cannot tell is taken as done.
    IoResult<> sync() const;
    /// The status of each folder above the one opened, from its parent up to the root, where it is now, and of each
    /// folder that holds a name of the path that opened it: whoever may change one of them may rename the folder away,
    /// or a link on the way, and put another under that name. Empty on Windows, where the folder is its path and
    /// judged as such.
    IoResult<std::vector<std::pair<Path, FileStatus>>> folders_above() const;

private:
    Folder(Handle handle, Path path) : handle_(std::move(handle)), path_(std::move(path)) {}

    Handle handle_;  ///< None on Windows, where the path stands for it.
    Path path_;
};

/// The whole file, or `file_too_large` when it holds more than `limit` bytes. Only regular files are read: a pipe or
/// a device fails with `invalid_argument`. Unless the file grows meanwhile, the
/// text is never moved, so wiping the result leaves no copy behind.
IoResult<std::string> read_file(const Path& path, std::uint64_t limit = std::numeric_limits<std::uint64_t>::max());

}  // namespace tessaron::platform
