#pragma once

#include <memory>

#include "base/result.h"
#include "platform/file.h"

namespace tessaron {

/// The right to change a data folder, held by one process at a time. Two programs that saved into one folder would
/// each overwrite what the other had saved, so the second one is refused. The system lets go of the lock when the
/// process ends, however it ends.
class FolderOwner {
public:
    /// Fails, with a text naming the folder and the owner, when another process holds it; `is_folder_in_use` tells
    /// that failure from others.
    static Result<FolderOwner> take(const Path& data_dir);

    /// How a process that is refused the folder can reach its holder: a kind of program ("window", "bridge"), the
    /// name of a local socket and the token to give there. Neither holds white space.
    struct Contact {
        std::string kind;
        std::string address;
        std::string token;
    };

    /// Leaves the contact in the folder, for the user alone to read.
    void announce(const Contact& contact) const;

    /// What the holder of the folder announced, read without waiting for it.
    static std::optional<Contact> contact(const Path& data_dir);

    /// Fails when the folder's path no longer names the folder that was locked, or its lock file is another that this
    /// process cannot lock: the folder was moved, restored or replaced while this process ran, and another may hold
    /// it now. Whatever this process saved there would overwrite that one's records. A lock file that was only
    /// deleted is made and locked again. Called before every save; usable from any thread.
    Result<void> check_still_held() const;

    /// Has `check_still_held` fail, too, once the file's text is no longer what it is now: for the vault key, which
    /// another folder's key (a restore from the wrong backup) must not replace under the secrets saved after it.
    void keep_unchanged(const Path& path);

    FolderOwner(FolderOwner&&) noexcept;
    ~FolderOwner();

private:
    struct Held;
    Result<void> check_unchanged() const;
    explicit FolderOwner(std::unique_ptr<Held> held);

    std::unique_ptr<Held> held_;
};

bool is_folder_in_use(const CoreError& error);

}  // namespace tessaron
