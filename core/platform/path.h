#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tessaron::platform {

using Path = std::filesystem::path;

Path path_from_utf8(std::string_view text);

/// The path as text. On POSIX these are the name's own bytes, which need not be valid UTF-8.
std::string path_to_utf8(const Path& path);

/// Whether `path` is `folder` or lies below it, compared component by component without asking the file system.
bool is_within(const Path& path, const Path& folder);

}  // namespace tessaron::platform
