#pragma once

#include <string_view>

// Both tests see through case, backslashes, repeated slashes, "." and "..", but not through links.

namespace tessaron::mcp {

/// Whether a remote path holds accounts, privileges, scheduled jobs or shell start-up code. A relative path starts at
/// `home_dir`.
bool is_sensitive_remote_path(std::string_view path, std::string_view home_dir = "/");

/// Whether a local path holds credentials, programs or what runs at login.
bool is_sensitive_local_path(std::string_view path);

}  // namespace tessaron::mcp
