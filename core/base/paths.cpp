#include "base/paths.h"

#include "base/utf8.h"
#include "platform/file_system.h"
#include "platform/known_folders.h"

namespace tessaron {

std::string strip_verbatim_prefix(std::string_view path) {
    constexpr std::string_view network = R"(\\?\UNC\)";
    constexpr std::string_view drive = R"(\\?\)";
    if (path.starts_with(network)) return fmt::format(R"(\\{})", path.substr(network.size()));
    return std::string(path.starts_with(drive) ? path.substr(drive.size()) : path);
}

std::string display_path(const Path& path) {
    return strip_verbatim_prefix(utf8_lossy(platform::path_to_utf8(path)));
}

std::string path_text(const Path& path) {
    return strip_verbatim_prefix(platform::path_to_utf8(path));
}

std::string expand_home_path(std::string_view path) {
    if (!path.starts_with("~/") && !path.starts_with("~\\")) return std::string(path);
    const auto home = platform::known_folder(platform::KnownFolder::home);
    return home ? platform::path_to_utf8(*home / platform::path_from_utf8(path.substr(2))) : std::string(path);
}

Path entry_path(Path path) {
    while (path.has_parent_path() && path.has_relative_path() && (!path.has_filename() || path.filename() == ".")) {
        path = path.parent_path();
    }
    return path;
}

Path canonical_or_same(const Path& path) {
    return platform::canonical_path(path).value_or(path);
}

}  // namespace tessaron
