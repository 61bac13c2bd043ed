#pragma once

#include <string_view>

// The places on a server where a write grants access, runs code later or changes how the system works. Both tests see
// through case, backslashes, repeated slashes, "." and "..", but not through links. A relative path starts at
// `home_dir`, and so does "~".

namespace tessaron {

/// Whether writing, moving, deleting or changing the mode of `path` changes such a place.
bool is_sensitive_remote_path(std::string_view path, std::string_view home_dir = "/");

/// Whether the folder holds such a place at any depth, so that changing the whole tree changes one.
bool holds_sensitive_remote_path(std::string_view folder, std::string_view home_dir = "/");

/// The path from the root, with "." and ".." and repeated slashes read, in lower case: two paths that give the same
/// key name the same file unless links or case part them.
std::string remote_path_key(std::string_view path, std::string_view home_dir = "/");

}  // namespace tessaron
