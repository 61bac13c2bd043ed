/*
 * Works on remote paths purely as text, without asking the server. Validation returns the normal
 * form, on which the check for deletion relies. The helpers at the end cut at the last slash, so a
 * path that ends in one has an empty name.
 */
#include "sftp/remote_path.h"

#include "base/text.h"
#include "base/utf8.h"

namespace tessaron::sftp {

std::string normalize_remote_path(std::string_view path) {
    std::vector<std::string_view> segments = split(path, "/");
    // "//a/./b/" becomes "/a/b", while ".." stays for the callers to judge.
    std::erase_if(segments, [](std::string_view segment) { return segment.empty() || segment == "."; });
    const std::string normal = fmt::format("{}{}", path.starts_with('/') ? "/" : "", fmt::join(segments, "/"));
    return normal.empty() ? "." : normal;
}

Result<std::string> validate_remote_path(std::string_view text) {
    if (text.contains('\0')) return fail("remote path contains NUL byte");
    const std::string_view path = trim(text);
    if (path.empty()) return fail("remote path cannot be empty");
    if (path.contains('\\')) return fail("remote POSIX path cannot contain backslash");
    for (const std::string_view segment : split(path, "/")) {
        // Only a whole segment counts: "a..b" passes.
        if (segment == "..") return fail("path traversal segment '..' is not allowed in remote path '{}'", text);
    }
    return normalize_remote_path(path);
}

Result<std::string> validate_remote_target(std::string_view text) {
    std::string path = TRY(validate_remote_path(text));
    // Compared in normal form, so "//" and "/./" are caught as well.
    if (path == "/" || path == ".") return fail("refusing destructive delete on '{}'", path);
    return path;
}

Result<void> validate_remote_entry_name(std::string_view name) {
    // A slash or ".." would lead out of the folder that the name is joined to.
    if (name.empty() || name == "." || name == ".." || name.contains('/') || name.contains('\0')) {
        return fail("unsafe remote entry name '{}'", peer_text(name));
    }
    return ok();
}

std::string shown_path(std::string_view path) {
    constexpr size_t longest_shown = 1024;
    return peer_text(path, longest_shown);
}

std::string join_remote_path(std::string_view directory, std::string_view name) {
    // "/" and "a" give "/a", but so does an empty directory: a relative path needs ".".
    return fmt::format("{}/{}", trim_end(directory, "/"), trim_start(name, "/"));
}

std::string_view remote_name(std::string_view path) {
    // Without a slash, `npos + 1` wraps to 0 and the whole path is the name.
    return path.substr(path.rfind('/') + 1);
}

std::string remote_parent(std::string_view path) {
    // "/a/b" gives "/a", "/a" gives "/", and "a" gives an empty string.
    const std::string_view folder = path.substr(0, path.size() - remote_name(path).size());
    if (folder == "/") return "/";
    return std::string(folder.substr(0, folder.empty() ? 0 : folder.size() - 1));
}

std::string remote_beside(std::string_view path, std::string_view name) {
    // The slash stays with the folder part, so beside "a" the name "b" remains relative.
    const std::string_view own = remote_name(path);
    return std::string(path.substr(0, path.size() - own.size())) + std::string(name);
}

}  // namespace tessaron::sftp
