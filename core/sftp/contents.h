#pragma once

#include "base/task.h"

// Whole small files, for the editor and the MCP tools.

namespace tessaron::sftp {

struct RemoteFiles;

inline constexpr size_t inline_editor_max_bytes = 2 * 1024 * 1024;

/// The file's bytes as they are. One longer than `inline_editor_max_bytes` is refused.
Task<std::string> remote_read_bytes(RemoteFiles& files, std::string path);

/// The same as text, decoded by the host's encoding.
Task<std::string> remote_read_text(RemoteFiles& files, std::string path);

/// Writes `content`, which may be any bytes: an existing file keeps its permissions and owner, and a link leads to it
/// as before. The new content takes the old one's place whole, or the old one stays as it was.
Task<void> remote_write_text(RemoteFiles& files, std::string path, std::string content);

/// Valid UTF-8 stays as it is unless `label` names another encoding. Otherwise a byte order mark decides, then the
/// label, and last GB18030 is assumed.
std::string decode_remote_text(std::string_view bytes, std::string_view label);

}  // namespace tessaron::sftp
