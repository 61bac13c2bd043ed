#include "ssh/keys/key_paths.h"

#include "base/paths.h"
#include "base/text.h"
#include "platform/known_folders.h"

namespace tessaron::ssh {

std::optional<Path> ssh_dir() {
    const auto home = platform::known_folder(platform::KnownFolder::home);
    return home ? std::optional(*home / ".ssh") : std::nullopt;
}

Path expand_key_path(std::string_view path) {
    const std::string slashed = replace_all(path, "\\", "/");
    if (slashed == "~") return platform::path_from_utf8(expand_home_path("~/"));
    return platform::path_from_utf8(slashed.starts_with("~/") ? expand_home_path(slashed) : std::string(path));
}

std::vector<Path> certificate_candidates(const Path& key) {
    std::vector candidates{Path(key) += "-cert.pub"};
    const std::string extension = ascii_lower(platform::path_to_utf8(key.extension()));
    if (extension == ".pem" || extension == ".key") candidates.push_back(Path(key).replace_extension() += "-cert.pub");
    return candidates;
}

}  // namespace tessaron::ssh
