#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessaron::platform {

using Path = std::filesystem::path;

Path path_from_utf8(std::string_view text);

/// The path as text. On POSIX these are the name's own bytes, which need not be valid UTF-8.
std::string path_to_utf8(const Path& path);

/// Whether `path` is `folder` or lies below it, compared component by component without asking the file system.
bool is_within(const Path& path, const Path& folder);

/// The folders of a list such as `PATH`, parted by `separator`, in order; an empty entry is "." (the current folder).
std::vector<Path> split_path_list(std::string_view list, char separator);

}  // namespace tessaron::platform
