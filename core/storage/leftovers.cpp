#include "storage/leftovers.h"

#include "base/log.h"
#include "base/utf8.h"
#include "platform/file_system.h"
#include "storage/file_names.h"

namespace tessaron {
namespace {

constexpr std::string_view marker_suffix = ".unfinished";
/// As the whole-file writer shortens the name that it quotes.
constexpr size_t longest_quoted_name = 200;

bool is_uuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const bool hyphen_due = at == 8 || at == 13 || at == 18 || at == 23;
        if (hyphen_due ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

/// ".<name>.<uuid>.tmp", as the whole-file writer names its temporary files, or the probe of a folder's writability.
bool is_temporary_name(std::string_view name) {
    if (name.starts_with(".tessaron_probe_")) return is_uuid(name.substr(16));
    constexpr std::string_view tail = ".tmp";
    if (!name.starts_with('.') || !name.ends_with(tail) || name.size() < 1 + 1 + 1 + 36 + tail.size()) return false;
    const std::string_view rest = name.substr(0, name.size() - tail.size());
    return rest[rest.size() - 37] == '.' && is_uuid(rest.substr(rest.size() - 36));
}

void remove_logged(const Path& file) {
    if (const auto removed = platform::remove_file(file);
        !removed && removed.error() != std::errc::no_such_file_or_directory) {
        log_warn("tessaron_core::storage", "failed removing the leftover {}: {}", file, removed.error().message());
    } else if (removed) {
        log_info("tessaron_core::storage", "removed the leftover {}", file);
    }
}

/// Removes the temporary files in `folder`: all of them, or only those of the file named `of`.
void remove_temporary_files(const Path& folder, std::optional<std::string_view> of = std::nullopt) {
    const auto entries = platform::list_folder(folder);
    if (!entries) return;
    for (const auto& entry : *entries) {
        const std::string name = platform::path_to_utf8(entry.path.filename());
        if (!entry.status.is_file() || !is_temporary_name(name)) continue;
        if (of && std::string_view(name).substr(1, name.size() - 1 - 1 - 36 - 4) != *of) continue;
        remove_logged(entry.path);
    }
}

/// A file of the folder that is a link is written beside what it leads to, so a write cut short leaves its temporary
/// file there. That folder is not ours, so only the temporary files of the linked file itself go.
void remove_temporary_files_beside_links(const Path& folder) {
    const auto entries = platform::list_folder(folder);
    if (!entries) return;
    for (const auto& entry : *entries) {
        if (!entry.status.is_symlink()) continue;
        const auto target = platform::canonical_path(entry.path);
        if (!target || !platform::is_file(*target)) continue;
        const std::string name = platform::path_to_utf8(target->filename());
        if (name.empty() || !is_utf8(name)) continue;
        remove_temporary_files(target->parent_path(), first_bytes(name, longest_quoted_name));
    }
}

/// A pair is written after its marker and before the marker goes, so with the marker there, neither file is whole.
void remove_unfinished_pairs(const Path& folder) {
    const auto entries = platform::list_folder(folder);
    if (!entries) return;
    for (const auto& entry : *entries) {
        const std::string name = platform::path_to_utf8(entry.path.filename());
        if (!entry.status.is_file() || !name.starts_with('.') || !name.ends_with(marker_suffix)) continue;
        const std::string key = name.substr(1, name.size() - 1 - marker_suffix.size());
        if (key.empty() || key.contains('/')) continue;
        remove_logged(folder / platform::path_from_utf8(key));
        remove_logged(folder / platform::path_from_utf8(key + ".pub"));
        remove_logged(entry.path);
    }
    std::ignore = platform::sync_folder(folder);  // removing what was half-written loses nothing
}

}  // namespace

void remove_leftovers(const Path& data_dir) {
    const Path keys = data_dir / keys_folder;
    remove_unfinished_pairs(keys);
    for (const Path& folder : {data_dir, keys, data_dir / "logs"}) {
        remove_temporary_files(folder);
        remove_temporary_files_beside_links(folder);
    }
}

Path unfinished_pair_marker(const Path& private_key) {
    const std::string name = platform::path_to_utf8(private_key.filename());
    return private_key.parent_path() / platform::path_from_utf8(fmt::format(".{}{}", name, marker_suffix));
}

}  // namespace tessaron
