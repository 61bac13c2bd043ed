#pragma once

#include <optional>
#include <vector>

#include "base/result.h"

namespace tessaron::ssh {

/// The user's ".ssh" folder, which need not exist. None when the home folder is unknown.
std::optional<Path> ssh_dir();

/// The path with a leading "~", "~/" or "~\" standing for `home`.
Path expand_home(std::string_view path, const std::optional<Path>& home);

/// Where the certificate of a private key may lie, in order.
std::vector<Path> certificate_candidates(const Path& key);

inline Path public_key_path(Path key) {
    return key += ".pub";
}

}  // namespace tessaron::ssh
