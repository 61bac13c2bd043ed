#pragma once

#include <vector>

#include "base/task.h"

// From what the user chose to the files that will move. Links inside a folder are left out.

namespace tessaron::sftp {

class Client;

/// The paths keep the bytes of their names, whether or not those are text.
struct PlannedFile {
    Path local;
    std::string remote;
    uint64_t size = 0;  ///< 0 when unknown.
};

/// Creates the remote folders, but only once the whole local walk has succeeded.
Task<std::vector<PlannedFile>> plan_upload(Client& client, const std::vector<std::string>& local_paths,
                                           const std::string& remote_dir);

/// Creates the local folders as it meets them.
Task<std::vector<PlannedFile>> plan_download(Client& client, const std::string& remote_path, const Path& local_dir,
                                             bool is_dir);

}  // namespace tessaron::sftp
