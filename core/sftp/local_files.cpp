/*
 * Supplies the starting points of the local file browser and the rows of one folder. Root paths
 * are brought to a common form so that duplicates can be found by comparing text; a requested
 * folder is resolved, read, turned into rows and sorted.
 */
#include "sftp/local_files.h"

#include <algorithm>

#include "base/paths.h"
#include "base/text.h"
#include "platform/file_system.h"
#include "platform/known_folders.h"

namespace tessaron::sftp {
namespace {

using platform::KnownFolder;

struct UserFolder {
    KnownFolder folder;
    const char* label;
    const char* kind;
};

// The order matters: when two of these lead to the same path, the earlier label and kind are kept.
constexpr std::array user_folders{
    UserFolder{KnownFolder::home, "主目录 (Home)", "home"},
    UserFolder{KnownFolder::desktop, "桌面 (Desktop)", "desktop"},
    UserFolder{KnownFolder::downloads, "下载 (Downloads)", "downloads"},
};

void push_local_root(std::vector<LocalRoot>& roots, LocalRoot root) {
    if (std::ranges::find(roots, root.path, &LocalRoot::path) == roots.end()) roots.push_back(std::move(root));
}

// Without a known home folder, an empty path or "~" falls back to the working folder.
Path requested_folder(std::string_view path) {
    if (path.empty() || path == "~") return platform::known_folder(KnownFolder::home).value_or(".");
    return platform::path_from_utf8(expand_home_path(path));
}

// Folders report size 0, and times before 1970 are raised to 0.
LocalFileEntry to_row(const platform::FolderEntry& entry) {
    return {
        .name = path_text(entry.path.filename()),
        .path = path_text(entry.path),
        .is_dir = entry.status.is_directory(),
        .size = entry.status.is_directory() ? 0 : entry.status.size,
        .modified_ts = std::max<int64_t>(entry.status.modified_seconds, 0),
    };
}

}  // namespace

std::vector<LocalRoot> collect_local_roots() {
    std::vector<LocalRoot> roots;
    for (const auto& [folder, label, kind] : user_folders) {
        const auto path = platform::known_folder(folder);
        // Resolving links first lets a desktop folder that links to the home folder count as a
        // repeat.
        if (path && platform::path_exists(*path))
            push_local_root(roots, {label, display_path(canonical_or_same(*path)), kind});
    }
    for (const Path& drive : platform::file_system_roots()) {
        const std::string path = display_path(drive);
        // Only the label loses the backslash: "C:\" is shown as "C:", while the path keeps it,
        // because "C:" alone means that drive's current folder.
        push_local_root(roots, {fmt::format("本地磁盘 ({})", trim_end(path, "\\")), path, "drive"});
    }
    return roots;
}

Result<DirListing<LocalFileEntry>> list_local_dir(std::string_view path) {
    // A name may end in white space.
    const Path given = requested_folder(path);
    // The path as typed wins if it is a folder. Otherwise the trimmed one is used, also in the
    // error text, so a path of spaces becomes empty and leads home.
    const Path folder = canonical_or_same(platform::is_folder(given) ? given : requested_folder(trim(path)));
    const auto entries = TRY(with_context(platform::list_folder(folder), "failed reading local directory {}", folder));
    DirListing<LocalFileEntry> listing{.path = path_text(folder)};
    std::ranges::transform(entries, std::back_inserter(listing.entries), to_row);
    sort_file_list(listing.entries);
    return listing;
}

}  // namespace tessaron::sftp
