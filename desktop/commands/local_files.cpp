#include "sftp/local_files.h"
#include "base/async.h"
#include "base/files.h"
#include "commands/commands.h"
#include "platform/path.h"
#include "sftp/local_changes.h"

namespace tessaron {
namespace {

Task<std::vector<sftp::LocalRoot>> local_list_roots(App&) {
    co_return co_await blocking(sftp::collect_local_roots);
}

Task<DirListing<sftp::LocalFileEntry>> local_list_dir(App&, std::optional<std::string> path) {
    co_return co_await blocking([&] { return sftp::list_local_dir(path.value_or("")); });
}

Task<void> local_mkdir(App&, std::string path) {
    co_return co_await blocking([&] { return sftp::local_mkdir_checked(path); });
}

Task<void> local_rename(App&, std::string old_path, std::string new_path, std::optional<bool> replace) {
    co_return co_await blocking(
        [&] { return sftp::local_rename_checked(old_path, new_path, replace.value_or(false)); });
}

Task<void> local_delete(App&, std::string path, bool is_dir) {
    co_return co_await blocking([&] { return sftp::local_delete_guarded(path, is_dir); });
}

Task<void> save_text_to_path(App&, std::string path, std::string content) {
    // The path comes from a save dialog, and is taken as it stands.
    if (path.empty()) co_return fail("target path cannot be empty");
    co_return co_await blocking(
        [&] { return write_file_atomic(platform::path_from_utf8(path), content, Access::usual); });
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
