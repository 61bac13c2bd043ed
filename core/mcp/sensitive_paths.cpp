#include "mcp/sensitive_paths.h"

#include <algorithm>
#include <span>
#include <string>

#include "base/text.h"

namespace tessaron::mcp {
namespace {

constexpr std::string_view remote_prefixes[] = {
    "/etc/sudoers", "/etc/passwd", "/etc/shadow",          "/etc/group",  "/etc/gshadow", "/etc/ssh/sshd_config",
    "/etc/crontab", "/etc/cron.",  "/etc/systemd/system/", "/etc/pam.d/", "/etc/ld.so.",  "/root/.ssh/"};

constexpr std::string_view remote_endings[] = {"/authorized_keys/", "/.bashrc/", "/.zshrc/", "/.profile/",
                                               "/.bash_profile/"};

/// In lower case, with a slash before and after every name, so that a folder matches as its content does.
std::string normalise(std::string_view path) {
    std::string normal = "/";
    for (const std::string_view name : split(path, "/")) {
        if (name == "..") {
            if (normal.size() > 1) normal.resize(normal.rfind('/', normal.size() - 2) + 1);
        } else if (!name.empty() && name != ".") {
            normal += ascii_lower(name) + '/';
        }
    }
    return normal;
}

/// A backslash parts names on one system and belongs to a name on another, so both readings are tested.
bool in_either_reading(std::string_view path, auto is_sensitive) {
    return is_sensitive(path) || is_sensitive(replace_all(path, "\\", "/"));
}

std::string from_root(std::string_view path, std::string_view home_dir) {
    if (path.starts_with('/')) return std::string(path);
    if (path == "~" || path.starts_with("~/")) path.remove_prefix(1);
    return std::string(home_dir) + '/' + std::string(path);
}

}  // namespace

bool is_sensitive_remote_path(std::string_view path, std::string_view home_dir) {
    // A home folder that is not known yet may be any of those that the rules name.
    constexpr std::string_view possible_homes[] = {"/", "/root"};
    const auto homes = home_dir.empty() ? std::span<const std::string_view>(possible_homes)
                                        : std::span<const std::string_view>(&home_dir, 1);
    return in_either_reading(trim(path), [&](std::string_view reading) {
        return std::ranges::any_of(homes, [&](std::string_view home) {
            const std::string normal = normalise(from_root(reading, home));
            return std::ranges::any_of(remote_prefixes, [&](auto prefix) { return normal.starts_with(prefix); }) ||
                   std::ranges::any_of(remote_endings, [&](auto ending) { return normal.ends_with(ending); });
        });
    });
}

}  // namespace tessaron::mcp
