#pragma once

#include <string_view>

// Both tests see through case, backslashes, repeated slashes, "." and "..", but not through links.

namespace tessaron::mcp {

/// Whether a remote path holds accounts, privileges, scheduled jobs or shell start-up code. A relative path starts at
/// `home_dir`.
bool is_sensitive_remote_path(std::string_view path, std::string_view home_dir = "/");

}  // namespace tessaron::mcp
