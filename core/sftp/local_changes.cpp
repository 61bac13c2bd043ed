#include "sftp/local_changes.h"

#include <algorithm>

#include "base/paths.h"
#include "base/text.h"
#include "platform/file_system.h"
#include "platform/known_folders.h"

namespace tessaron::sftp {
namespace {

using platform::path_from_utf8;

// clang-format off
constexpr std::string_view protected_folders[] = {
    "/bin", "/boot", "/dev", "/etc", "/home", "/lib", "/lib64", "/opt", "/proc", "/root", "/sbin", "/sys", "/tmp",
    "/usr", "/var",
    "/System", "/Applications", "/Library", "/Users", "/private", "/private/etc", "/private/tmp", "/private/var",
    "/data", "/data/storage", "/data/storage/el1", "/data/storage/el2", "/storage", "/storage/Users", "/system",
    "/vendor",
    R"(C:\Windows)", R"(C:\Program Files)", R"(C:\Program Files (x86))", R"(C:\Users)",
};
// clang-format on

bool is_usable(std::string_view path) {
    return !is_blank(path) && !path.contains('\0');
}

std::string comparison_key(const Path& path) {
    return std::string(trim_end(trim(display_path(path)), R"(/\)"));
}

/// Where the path leads, or for a path that does not lead anywhere yet, where it would: a relative one from the
/// working folder.
Path resolved(const Path& path) {
    if (auto canonical = platform::canonical_path(path)) return *std::move(canonical);
    std::error_code error;
    const Path absolute = std::filesystem::absolute(path.empty() ? Path(".") : path, error);
    return (error ? path : absolute).lexically_normal();
}

bool is_share_root(std::string_view key) {
    const auto is_name = [](std::string_view part) { return !part.empty(); };
    return key.starts_with(R"(\\)") && std::ranges::count_if(split(key, R"(\)"), is_name) < 3;
}

bool is_protected_key(std::string_view key) {
    const auto is_key = [&](std::string_view folder) { return equals_ignore_ascii_case(key, folder); };
    const bool is_drive = key.size() == 2 && is_ascii_letter(key[0]) && key[1] == ':';
    if (key.empty() || key == "." || key == ".." || is_drive || is_share_root(key)) return true;
    const std::optional<Path> home = platform::known_folder(platform::KnownFolder::home);
    return std::ranges::any_of(protected_folders, is_key) || (home && is_key(comparison_key(resolved(*home))));
}

/// The entry to move or remove. Where white space could belong to a name it is kept, whether or not that name exists:
/// removing "a " a second time must not remove "a".
Path exact_entry(std::string_view text) {
    const bool padded = !path_from_utf8(text).is_absolute() && path_from_utf8(trim(text)).is_absolute();
    return entry_path(path_from_utf8(padded ? trim(text) : text));
}

}  // namespace

bool is_protected_local_path(std::string_view text) {
    const Path path = exact_entry(text);
    const Path target = resolved(path);
    // "/bin" is a link into "/usr" on many systems, and may itself be reached through links.
    const Path entry = resolved(path.parent_path()) / path.filename();
    if (!target.has_root_directory()) return true;
    return std::ranges::any_of(std::array{path, entry, target},
                               [](const Path& form) { return is_protected_key(comparison_key(form)); });
}

Result<void> local_delete_guarded(std::string_view path, bool is_dir) {
    if (!is_usable(path)) return fail("invalid local path");
    if (is_protected_local_path(path)) return fail("refusing to delete protected system or home root path");
    const Path entry = exact_entry(path);
    if (is_dir) return with_context(platform::remove_tree(entry), "failed deleting local directory '{}'", entry);
    return with_context(platform::remove_file(entry), "failed deleting local file '{}'", entry);
}

Result<void> local_rename_checked(std::string_view old_path, std::string_view new_path, bool replace) {
    if (!is_usable(old_path) || !is_usable(new_path)) return fail("invalid local rename path");
    const Path from = exact_entry(old_path);
    const Path to = path_from_utf8(trim(new_path));
    return with_context(replace ? platform::replace_file(from, to) : platform::rename_without_replacing(from, to),
                        "failed renaming '{}' to '{}'", from, to);
}

Result<void> local_mkdir_checked(std::string_view path) {
    if (!is_usable(path)) return fail("invalid local directory path");
    const Path folder = path_from_utf8(platform::path_exists(path_from_utf8(path)) ? path : trim(path));
    return with_context(platform::create_folders(folder), "failed creating local directory '{}'", folder);
}

}  // namespace tessaron::sftp
