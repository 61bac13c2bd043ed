#pragma once

#include <string_view>

// Sees through case, backslashes, repeated slashes, "." and "..", but not through links. The remote side's test is
// safety/sensitive_remote_paths.h, which the command rating shares.

namespace tessaron::mcp {

/// Whether a local path holds credentials, programs or what runs at login.
bool is_sensitive_local_path(std::string_view path);

}  // namespace tessaron::mcp
