#include "sftp/local_files.h"
#include "base/async.h"
#include "base/files.h"
#include "base/paths.h"
#include "commands/commands.h"
#include "mcp/local_places.h"
#include "platform/path.h"
#include "safety/own_places.h"
#include "session/core.h"
#include "sftp/local_changes.h"

namespace tessaron {
namespace {

/// The forms by which a local path may name a file: as given, with its folders' links followed, and where it leads.
std::vector<std::string> local_forms(std::string_view text) {
    std::error_code error;
    const Path given = platform::path_from_utf8(text);
    const Path absolute = std::filesystem::absolute(given, error);
    std::vector<std::string> forms{std::string(text)};
    if (error) return forms;
    forms.push_back(platform::path_to_utf8(absolute.lexically_normal()));
    const Path folder = std::filesystem::weakly_canonical(absolute.parent_path(), error);
    if (!error) forms.push_back(platform::path_to_utf8(folder / absolute.filename()));
    const Path target = std::filesystem::weakly_canonical(absolute, error);
    if (!error) forms.push_back(platform::path_to_utf8(target));
    return forms;
}

/// The program's data folder and its programs are changed by the program alone: a save over the vault key, or the
/// delete of the lock, would cost every secret or the next save. With `whole_tree` a folder that holds them counts.
Result<void> refuse_own_files(App& app, std::string_view path, bool whole_tree) {
    const Path& data_dir = app.core().storage().data_dir;
    std::vector<std::string> places = mcp::find_own_places(data_dir);
    // A link, a hard link or a bind mount of them reaches them as well.
    const std::vector<std::string> forms = local_forms(path);
    std::ranges::copy(mcp::find_own_places_through(forms, data_dir), std::back_inserter(places));
    // What the user downloaded into the folder's own downloads is the user's to manage.
    const std::vector<std::string> downloads{platform::path_to_utf8(canonical_or_same(data_dir) / "downloads")};
    const auto in_downloads = [&](const std::string& form) {
        return reaches_own_place(form, "/", downloads, false) &&
               !reaches_own_place(downloads[0], "/", std::span(&form, 1), false);
    };
    for (const std::string& form : forms) {
        if (!in_downloads(form) && reaches_own_place(form, "/", places, whole_tree)) {
            return fail(
                "refusing to change '{}': it is, or holds, a file of Tessaron's own data folder {} or its "
                "programs, which only Tessaron changes",
                path, data_dir);
        }
    }
    return ok();
}

Task<std::vector<sftp::LocalRoot>> local_list_roots(App&) {
    co_return co_await blocking(sftp::collect_local_roots);
}

Task<DirListing<sftp::LocalFileEntry>> local_list_dir(App&, std::optional<std::string> path) {
    co_return co_await blocking([&] { return sftp::list_local_dir(path.value_or("")); });
}

Task<void> local_mkdir(App& app, std::string path) {
    co_return co_await blocking([&]() -> Result<void> {
        TRY(refuse_own_files(app, path, false));
        return sftp::local_mkdir_checked(path);
    });
}

Task<void> local_rename(App& app, std::string old_path, std::string new_path, std::optional<bool> replace) {
    co_return co_await blocking([&]() -> Result<void> {
        TRY(refuse_own_files(app, old_path, true));
        TRY(refuse_own_files(app, new_path, true));
        return sftp::local_rename_checked(old_path, new_path, replace.value_or(false));
    });
}

Task<void> local_delete(App& app, std::string path, bool is_dir) {
    co_return co_await blocking([&]() -> Result<void> {
        // A root or the home folder is refused as such.
        if (!sftp::is_protected_local_path(path)) TRY(refuse_own_files(app, path, true));
        return sftp::local_delete_guarded(path, is_dir);
    });
}

Task<void> save_text_to_path(App& app, std::string path, std::string content) {
    // The path comes from a save dialog, and is taken as it stands.
    if (path.empty()) co_return fail("target path cannot be empty");
    // An export may hold passwords and keys, so the file is the user's alone from its first byte, even where it
    // replaces one that others could read.
    co_return co_await blocking([&]() -> Result<void> {
        TRY(refuse_own_files(app, path, false));
        return write_file_atomic(platform::path_from_utf8(path), content, Access::owner_only);
    });
}

}  // namespace

void add_local_file_commands(CommandTable& table) {
    table.add("local_list_roots", unguarded, local_list_roots);
    table.add("local_list_dir", {"path"}, unguarded, local_list_dir);
    table.add("local_mkdir", {"path"}, unguarded, local_mkdir);
    table.add("local_rename", {"oldPath", "newPath", "replace"}, unguarded, local_rename);
    table.add("local_delete", {"path", "isDir"}, unguarded, local_delete);
    table.add("save_text_to_path", {"path", "content"}, unguarded, save_text_to_path);
}

}  // namespace tessaron
