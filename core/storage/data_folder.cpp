/*
 * Picks the folder that holds the records and, while that folder is not in use yet, fills it from
 * an older one. The portable folder is taken if it is wanted, lies outside an application bundle
 * and proves writable; otherwise a per-user path is. Only after that choice are the older places
 * searched, and what the chosen folder already holds is kept. Failures are not reported: a failed
 * probe leads to the per-user folder, and a failed copy leaves its file missing.
 */
#include "storage/data_folder.h"

#include <algorithm>
#include <vector>

#include "base/paths.h"
#include "base/product.h"
#include "base/text.h"
#include "base/uuid.h"
#include "crypto/vault_key.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/known_folders.h"
#include "storage/file_names.h"

namespace tessaron {
namespace {

using platform::Access;
using platform::is_file;

constexpr std::string_view portable_folder = "config";
constexpr std::string_view portable_marker = ".tessaron-portable";

bool holds_any(const Path& folder, std::initializer_list<std::string_view> names) {
    return std::ranges::any_of(names, [&](std::string_view name) { return is_file(folder / name); });
}

// Snippets or known hosts alone do not count, so a folder with only those can still receive hosts,
// settings and key from an older one.
bool is_in_use(const Path& folder) {
    return holds_any(folder, {vault_key_file, hosts_file, settings_file});
}

bool is_in_application_bundle(const Path& folder) {
    const auto is_named = [](const Path& part, std::string_view name) {
        return equals_ignore_ascii_case(platform::path_to_utf8(part), name);
    };
    // Neighbouring parts of the path are compared, so `T.app/contents/MacOS` matches at any depth
    // and in any ASCII case, but `Contents/x/MacOS` does not.
    const auto opens_bundle = [&](const Path& outer, const Path& inner) {
        return is_named(outer, "Contents") && is_named(inner, "MacOS");
    };
    return std::adjacent_find(folder.begin(), folder.end(), opens_bundle) != folder.end();
}

// Tries a real write instead of judging by permissions. The folder is created on the way and
// stays, even if the probe then fails.
bool make_writable(const Path& folder) {
    const Path probe = folder / (".tessaron_probe_" + new_uuid());
    if (!platform::create_folders(folder, Access::owner_only)) return false;
    if (!platform::File::open(probe, platform::OpenMode::create_new)) return false;
    // The probe was opened as a temporary in the condition above, so its handle is gone before the
    // removal.
    std::ignore = platform::remove_file(probe);
    return true;
}

std::optional<Path> portable_data_dir(const Path& executable) {
    const Path beside = executable.parent_path();
    const Path config = beside / portable_folder;
    const bool wanted =
        is_portable_install({.executable = executable}) || is_file(beside / portable_marker) || is_in_use(config);
    // The order matters: `make_writable` creates the folder, so it comes last, and an installation
    // that is not portable gets no `config` beside its program.
    if (!wanted || is_in_application_bundle(beside) || !make_writable(config)) return std::nullopt;
    return config;
}

// With neither base folder known, the result is the relative path `config`.
Path per_user_data_dir(const InstallPlaces& places) {
    if (places.roaming_data) return *places.roaming_data / product::identifier;
    if (places.local_data) return *places.local_data / product::name;
    return portable_folder;
}

// The order is the precedence, since `carry_over_source` takes the first match: beside the
// program, then roaming before local data. The chosen folder may be among them and is dropped
// there.
std::vector<Path> older_folders(const InstallPlaces& places) {
    std::vector<Path> folders;
    if (places.executable) folders.push_back(places.executable->parent_path());
    for (const auto& base : {places.roaming_data, places.local_data}) {
        if (!base) continue;
        folders.push_back(*base / product::identifier);
        folders.push_back(*base / product::former_identifier);
    }
    if (places.local_data) folders.push_back(*places.local_data / product::name);
    return folders;
}

/// The first folder with hosts and their key, or else the first with anything.
std::optional<Path> carry_over_source(std::vector<Path> folders, const Path& target) {
    // Canonical forms are compared, so another spelling of the target is not taken for a source.
    std::erase_if(folders, [&](const Path& folder) { return canonical_or_same(folder) == canonical_or_same(target); });
    // A folder with hosts and key wins over an earlier one with less: settings alone beside the
    // program lose to a complete per-user folder further down the list.
    auto found = std::ranges::find_if(
        folders, [](const Path& folder) { return is_file(folder / hosts_file) && is_file(folder / vault_key_file); });
    if (found == folders.end()) {
        found = std::ranges::find_if(folders, [](const Path& folder) {
            return is_in_use(folder) || holds_any(folder, {snippets_file, known_hosts_file});
        });
    }
    return found == folders.end() ? std::nullopt : std::optional(*found);
}

/// False when there is such a file and it was not copied.
bool copy_if_present(const Path& source, const Path& target, const Path& name) {
    return !is_file(source / name) || platform::copy_to_new_file(source / name, target / name);
}

// Not recursive: a subfolder is no file to `copy_if_present`, so `keys/deep/id` stays behind.
// Without a source folder, no target folder is made.
void copy_missing_files(const Path& source, const Path& target) {
    const auto entries = platform::list_folder(source);
    if (!entries || !platform::create_folders(target, Access::owner_only)) return;
    for (const auto& entry : *entries) copy_if_present(source, target, entry.path.filename());
}

void carry_over(const Path& source, const Path& target) {
    if (!platform::create_folders(target, Access::owner_only)) return;
    // Under any other key their secrets would be lost.
    if (copy_if_present(source, target, vault_key_file)) {
        // Reached also when the source has no key file, because then there was nothing to copy. A
        // key that could not be copied holds back both files.
        for (const auto name : {hosts_file, settings_file}) copy_if_present(source, target, name);
    }
    // These are copied whatever became of the key.
    for (const auto name : {snippets_file, known_hosts_file, audit_log_file}) copy_if_present(source, target, name);
    for (const Path name : {keys_folder, std::string_view("ssh_keys")})
        copy_missing_files(source / name, target / name);
}

}  // namespace

InstallPlaces InstallPlaces::of_this_process() {
    return {
        .executable = platform::executable_path(),
        .roaming_data = platform::known_folder(platform::KnownFolder::roaming_data),
        .local_data = platform::known_folder(platform::KnownFolder::local_data),
    };
}

Path choose_data_dir(const InstallPlaces& places) {
    const auto portable = places.executable ? portable_data_dir(*places.executable) : std::nullopt;
    const Path chosen = portable.value_or(per_user_data_dir(places));
    // Makes the carry-over happen once: after hosts, settings or a key have arrived, later calls
    // end here and older folders are no longer looked at.
    if (is_in_use(chosen)) return chosen;
    if (const auto source = carry_over_source(older_folders(places), chosen)) carry_over(*source, chosen);
    return chosen;
}

bool is_portable_install(const InstallPlaces& places) {
    // Only the file name counts, not the folders above it; `Tessaron-PORTABLE.exe` matches through
    // the lower-casing.
    return places.executable && ascii_lower(platform::path_to_utf8(places.executable->filename())).contains("portable");
}

bool is_in_portable_config_dir(const Path& folder, const InstallPlaces& places) {
    return places.executable &&
           canonical_or_same(folder) == canonical_or_same(places.executable->parent_path() / portable_folder);
}

}  // namespace tessaron
