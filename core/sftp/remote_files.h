#pragma once

#include "base/guarded.h"
#include "sftp/client_slot.h"
#include "sftp/remote_digest.h"

namespace tessaron::sftp {

/// The user's home folder, once the server has told it. Usable from any thread.
class RememberedHome {
public:
    /// Empty while unknown.
    std::string get() const { return home_.copy(); }
    /// Only a path that a resolved path can be: absolute, with no ".." in it, and no NUL; it is kept in its normal
    /// form. Any other answer leaves the home unknown, so that what is judged by it is judged as if nothing were known.
    void remember(std::string home);

private:
    Guarded<std::string> home_;
};

/// The files of one session's host: what the remote operations and transfers work on.
struct RemoteFiles {
    std::string session_id;
    std::string server;    ///< The same for every session that reaches the same files.
    std::string encoding;  ///< The host's encoding label, or empty.
    RememberedHome home;
    /// Folders of the account's alone that this session made, under fresh names, in a place that all accounts share,
    /// with the owner that the server gave each.
    Guarded<std::vector<std::pair<std::string, uint32_t>>> made_folders;
    SftpClientSlot slot;
    std::shared_ptr<RemoteDigest> digest = std::make_shared<RemoteDigest>();
};

/// The home folder: the server's start folder, asked for once with SFTP (REALPATH of "."), which takes no channel
/// beyond the session's SFTP one. "." when the server cannot say; that is not remembered.
Async<std::string> home_folder(RemoteFiles& files);

/// Names may begin and end with white space, so a path that exists as `given` stands; otherwise `trimmed` is meant.
Async<std::string> path_as_meant(RemoteFiles& files, std::string given, std::string trimmed);

/// `validate_remote_path`, except that a path which exists with its white space keeps it.
Task<std::string> resolve_remote_path(RemoteFiles& files, std::string_view text);

}  // namespace tessaron::sftp
