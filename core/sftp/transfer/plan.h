#pragma once

#include <vector>

#include "base/task.h"
#include "platform/file.h"

// From what the user chose to the files that will move. Links inside a folder are left out.

namespace tessaron::sftp {

class Client;
struct RemoteFiles;

/// The paths keep the bytes of their names, whether or not those are text.
struct PlannedFile {
    Path local;
    std::string remote;
    uint64_t size = 0;  ///< 0 when unknown.
    /// Why it is not sent, for what a folder holds that is not a file: its job fails with this, reading nothing.
    std::string skipped;
    /// For a file met in a folder that a download listed, or sent to one that an upload made: where the server said
    /// that folder is (its REALPATH). Its job reaches the file there or not at all, as another account that may write
    /// to a folder on the way could have swapped one for a link since. Empty for a file that the user named.
    std::string folder;
    /// The same of the local folder that a download made for it, or that an upload found it in, as the system
    /// resolves it.
    Path local_folder;
    /// The permission bits that the folders it lies in, of those copied, let others use: a file in a folder that they
    /// may not enter is no more theirs to read than if its own bits said so, and its copy has none beyond these, even
    /// where it lands in a folder that is open to them.
    uint32_t reach = 0777;
    /// With `folder`: the remote folder that the user named, which the walk started from or the upload went into. It
    /// may be reached through links; each folder below it on the way to the file was listed or made as a folder.
    std::string root;
};

/// What a file within `folder` may let others do, given what it might within the folder's own folder.
inline uint32_t reach_within(uint32_t reach, uint32_t folder) {
    if ((folder & 010) == 0) reach &= ~070u;
    if ((folder & 001) == 0) reach &= ~007u;
    return reach;
}

/// Devices, pipes and sockets have no end that a size could promise, and reading some of them has effects.
std::string skip_reason(std::string_view shown);
/// Judges a file to be uploaded once it is open, with what the handle reads, before a byte of it is sent: a file that
/// was swapped or turned into a link since it was planned is refused by the error it returns. It blocks.
using SourceCheck = std::function<Result<void>(const platform::File& opened, const PlannedFile& file)>;

/// Each queued file holds a job, and a row on the page, until it ends; millions would take gigabytes. A request, and
/// the transfers queued at once, fail whole beyond this.
constexpr size_t most_queued_files = 100'000;
inline Failure too_many_files() {
    return fail("too many files for one transfer: at most {} may be queued at once", most_queued_files);
}
/// A walk counts the folders it meets as well: a tree of nothing but folders would otherwise have no end.
inline Failure too_many_entries() {
    return fail("too many files and folders for one transfer: at most {} may be planned at once", most_queued_files);
}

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
