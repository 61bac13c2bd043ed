#pragma once

#include <optional>
#include <vector>

#include "base/result.h"

namespace tessaron::ssh {

/// The user's ".ssh" folder, which need not exist. None when the home folder is unknown.
std::optional<Path> ssh_dir();

/// A key file as a host names it. Below "~" either kind of slash separates, so that a host works on every system.
Path expand_key_path(std::string_view path);

/// Where the certificate of a private key may lie, in order.
std::vector<Path> certificate_candidates(const Path& key);

inline Path public_key_path(Path key) {
    return key += ".pub";
}

}  // namespace tessaron::ssh
