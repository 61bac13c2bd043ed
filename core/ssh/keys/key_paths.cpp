#include "ssh/keys/key_paths.h"

#include "base/text.h"
#include "platform/known_folders.h"

namespace tessaron::ssh {

std::optional<Path> ssh_dir() {
    const auto home = platform::known_folder(platform::KnownFolder::home);
    return home ? std::optional(*home / ".ssh") : std::nullopt;
}

Path expand_home(std::string_view path, const std::optional<Path>& home) {
    if (!home || !(path == "~" || path.starts_with("~/") || path.starts_with("~\\"))) {
        return platform::path_from_utf8(path);
    }
    Path expanded = *home;
    const std::string below = replace_all(path.substr(1), "\\", "/");
    for (const std::string_view component : split(below, "/")) {
        if (!component.empty()) expanded /= platform::path_from_utf8(component);
    }
    return expanded;
}

std::vector<Path> certificate_candidates(const Path& key) {
    std::vector candidates{Path(key) += "-cert.pub"};
    const std::string extension = ascii_lower(platform::path_to_utf8(key.extension()));
    if (extension == ".pem" || extension == ".key") candidates.push_back(Path(key).replace_extension() += "-cert.pub");
    return candidates;
}

}  // namespace tessaron::ssh
