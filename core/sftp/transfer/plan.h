#pragma once

#include <vector>

#include "base/task.h"

// From what the user chose to the files that will move. Links inside a folder are left out.

namespace tessaron::sftp {

class Client;
struct RemoteFiles;

/// The paths keep the bytes of their names, whether or not those are text.
struct PlannedFile {
    Path local;
    std::string remote;
    uint64_t size = 0;  ///< 0 when unknown.
};

/// Creates the remote folders, but only once the whole local walk has succeeded.
Task<std::vector<PlannedFile>> plan_upload(Client& client, const std::vector<std::string>& local_paths,
                                           const std::string& remote_dir);

/// Creates each local folder, `local_dir` first, as the walk meets it; those made before a failure stay.
/// `remote_path` has been through `resolve_download_source`.
Task<std::vector<PlannedFile>> plan_download(Client& client, const std::string& remote_path, const Path& local_dir,
                                             bool is_dir);

Task<std::string> resolve_download_source(RemoteFiles& files, std::string_view remote_path);

// The files that would move now. These create nothing.

/// It blocks.
Result<std::vector<PlannedFile>> survey_upload(const std::vector<std::string>& local_paths,
                                               const std::string& remote_dir);
Task<std::vector<PlannedFile>> survey_download(RemoteFiles& files, std::string remote_path, Path local_dir,
                                               bool is_dir);

}  // namespace tessaron::sftp
