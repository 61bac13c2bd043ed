#include "mcp/sensitive_paths.h"

#include <algorithm>
#include <string>

#include "base/text.h"

namespace tessaron::mcp {
namespace {

constexpr std::string_view local_pieces[] = {"/.ssh",
                                             "/authorized_keys",
                                             "/.gnupg",
                                             "/.aws",
                                             "/.kube",
                                             "/start menu/programs/startup",
                                             "/windows/system32",
                                             "/windows/syswow64",
                                             "/etc/",
                                             "/usr/bin",
                                             "/usr/local/bin",
                                             "/bin/",
                                             "/sbin/",
                                             "/launchagents",
                                             "/launchdaemons",
                                             "/.bashrc",
                                             "/.zshrc",
                                             "/.profile",
                                             "/.vault.key"};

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

}  // namespace

bool is_sensitive_local_path(std::string_view path) {
    return in_either_reading(trim(path), [](std::string_view reading) {
        const std::string normal = normalise(reading);
        return std::ranges::any_of(local_pieces, [&](auto piece) { return normal.contains(piece); });
    });
}

}  // namespace tessaron::mcp
