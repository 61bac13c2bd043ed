#pragma once

#include <string>
#include <vector>

#include "base/task.h"

namespace tessaron::sftp {
struct RemoteFiles;
}

namespace tessaron::mcp {

/// Where a write to `path` lands on the server: the part of it that exists as the server resolves it, links followed,
/// and the rest as written. A path that nothing of can be resolved is an error, for its place cannot be judged.
Task<std::string> real_remote_place(sftp::RemoteFiles& files, std::string path);

/// The real places of several paths, each distinct one looked up once and side by side, in no particular order.
Task<std::vector<std::string>> real_remote_places(sftp::RemoteFiles& files, std::vector<std::string> paths);

/// Fails when `paths` lead elsewhere now than to `judged`, their real places when the call was judged: a link on the
/// way may have been changed while the user was asked.
Task<void> expect_same_places(sftp::RemoteFiles& files, std::vector<std::string> paths,
                              std::vector<std::string> judged);

}  // namespace tessaron::mcp
