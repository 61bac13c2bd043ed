#pragma once

#include "sftp/client_slot.h"

namespace tessaron::sftp {

/// The files of one session's host: what the remote operations and transfers work on.
struct RemoteFiles {
    std::string session_id;
    std::string server;    ///< The same for every session that reaches the same files.
    std::string encoding;  ///< The host's encoding label, or empty.
    std::string home;
    SftpClientSlot slot;
};

/// Names may begin and end with white space, so a path that exists as `given` stands; otherwise `trimmed` is meant.
Async<std::string> path_as_meant(RemoteFiles& files, std::string given, std::string trimmed);

/// `validate_remote_path`, except that a path which exists with its white space keeps it.
Task<std::string> resolve_remote_path(RemoteFiles& files, std::string_view text);

}  // namespace tessaron::sftp
