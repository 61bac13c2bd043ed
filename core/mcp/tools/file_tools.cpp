#include "base/utf8.h"
#include "mcp/tools/backup.h"
#include "mcp/tools/remote_places.h"
#include "mcp/tools/tool.h"
#include "sftp/changes.h"
#include "sftp/contents.h"
#include "sftp/listing.h"

namespace tessaron::mcp {
namespace {

sftp::RemoteFiles& files_of(const ToolContext& context) {
    return context.target.session->files();
}

/// Each failure names its path: the server's own words ("Failure", "No such file") do not.
template <class T>
Result<T> naming(Result<T> result, std::string_view doing, std::string_view path) {
    if (result || result.error().chain().contains(fmt::format("'{}'", path))) return result;
    return with_context(std::move(result), "failed {} '{}'", doing, path);
}

Task<json::Object> sftp_list_dir(const ToolContext& context) {
    const std::string path = context.arguments.text("path").value_or(".");
    const auto listing =
        CO_TRY(naming(co_await sftp::remote_list_dir(files_of(context), path), "listing remote directory", path));
    co_return json::Object{
        {"count", listing.entries.size()}, {"entries", json::to_value(listing.entries)}, {"path", listing.path}};
}

Task<json::Object> sftp_read_file(const ToolContext& context) {
    const std::string path = CO_TRY(context.arguments.required("remote_path"));
    const std::string content =
        CO_TRY(naming(co_await sftp::remote_read_text(files_of(context), path), "reading remote file", path));
    co_return json::Object{{"content", content}, {"remotePath", path}};
}

/// On this machine the policy holds what a read reaches against the program's own files, links followed.
template <Task<json::Object> (*run)(const ToolContext&)>
Task<PreparedCall> reading(const ToolContext& context, std::string path) {
    PreparedCall call{{.read_paths = {path}}, "", [&context] { return run(context); }};
    if (is_this_machine(context.target) && context.target.session) {
        // What cannot be resolved does not exist yet, and is read as written.
        if (auto real = co_await real_remote_place(files_of(context), path)) call.judged.read_paths.push_back(*real);
    }
    co_return call;
}

Task<PreparedCall> prepare_list_dir(const ToolContext& context) {
    co_return co_await reading<sftp_list_dir>(context, context.arguments.text("path").value_or("."));
}

Task<PreparedCall> prepare_read_file(const ToolContext& context) {
    std::string path = CO_TRY(context.arguments.required("remote_path"));
    co_return co_await reading<sftp_read_file>(context, std::move(path));
}

Task<json::Object> write_file(sftp::RemoteFiles& files, std::string path, std::string content) {
    const auto backup = co_await backup_remote_file(files, path);
    CO_TRY(naming(co_await sftp::remote_write_text(files, path, content), "writing remote file", path));
    co_return json::Object{
        {"backupPath", json::to_value(backup)}, {"bytes", content.size()}, {"remotePath", path}, {"written", true}};
}

/// Runs `change` on the files that `paths` led to when the call was judged, and on no others.
template <auto change, class... Arguments>
Task<json::Object> as_judged(sftp::RemoteFiles& files, std::vector<std::string> paths, std::vector<std::string> judged,
                             Arguments... arguments) {
    CO_TRY(co_await expect_same_places(files, std::move(paths), std::move(judged)));
    co_return co_await change(files, std::move(arguments)...);
}

/// The approval shows what would be written, not only where: its first lines, within a bound.
std::string write_preview(std::string_view path, std::string_view content) {
    constexpr size_t shown_chars = 2000;
    constexpr size_t shown_lines = 40;
    std::string_view start = first_chars(content, shown_chars);
    size_t lines = 0;
    for (size_t at = 0; at < start.size(); ++at) {
        if (start[at] == '\n' && ++lines == shown_lines) {
            start = start.substr(0, at + 1);
            break;
        }
    }
    const std::string shown = utf8_lossy(start);
    const bool whole = start.size() == content.size();
    return fmt::format("sftp_write_file {} ({} bytes{})\n{}{}", path, content.size(),
                       whole ? "" : fmt::format(", the first {} shown", start.size()), shown, whole ? "" : "\n...");
}

Task<PreparedCall> sftp_write_file(const ToolContext& context) {
    const std::string path = CO_TRY(context.arguments.required("remote_path"));
    const auto content = context.arguments.exact_text("content");
    if (!content) co_return missing_argument("content");
    if (content->size() > sftp::inline_editor_max_bytes) {
        co_return fail("content for '{}' exceeds max allowed size ({} > {} bytes)", path, content->size(),
                       sftp::inline_editor_max_bytes);
    }
    std::vector<std::string> real = CO_TRY(co_await real_remote_places(files_of(context), {path}));
    co_return PreparedCall{
        {.path = path, .other_paths = real}, write_preview(path, *content), [&context, path, content, real] {
            return as_judged<write_file>(files_of(context), {path}, real, path, *content);
        }};
}

struct Change {
    std::string action;
    std::string path;
    std::optional<std::string> operand;  ///< the new path or the mode
    std::optional<bool> is_dir;
};

Result<Change> read_change(const Arguments& arguments) {
    Change change{.is_dir = arguments.flag("is_dir")};
    change.action = TRY(arguments.required("action"));
    change.path = TRY(arguments.required("path"));
    if (change.action == "rename" || change.action == "chmod") {
        change.operand = TRY(arguments.required(change.action == "rename" ? "new_path" : "mode"));
    } else if (change.action != "mkdir" && change.action != "delete") {
        return fail("unsupported sftp_manage action: '{}'", change.action);
    }
    return change;
}

Task<json::Object> apply_change(sftp::RemoteFiles& files, Change change) {
    std::optional<std::string> backup;
    if (change.action == "mkdir") {
        CO_TRY(co_await sftp::remote_mkdir(files, change.path));
    } else if (change.action == "chmod") {
        CO_TRY(co_await sftp::remote_chmod(files, change.path, *change.operand, false));
    } else if (change.action == "rename") {
        backup = co_await backup_remote_file(files, change.path);
        CO_TRY(co_await sftp::remote_rename(files, change.path, *change.operand));
    } else {
        if (!change.is_dir) change.is_dir = (co_await sftp::remote_stat(files, change.path)).value_or(false);
        if (!*change.is_dir) backup = co_await backup_remote_file(files, change.path);
        CO_TRY(co_await sftp::remote_delete(files, change.path, *change.is_dir));
    }
    co_return json::Object{
        {"action", change.action}, {"backupPath", json::to_value(backup)}, {"ok", true}, {"path", change.path}};
}

Task<PreparedCall> sftp_manage(const ToolContext& context) {
    const Change change = CO_TRY(read_change(context.arguments));
    std::vector<std::string> changed{change.path};
    if (change.action == "rename") changed.push_back(*change.operand);
    const std::vector<std::string> real = CO_TRY(co_await real_remote_places(files_of(context), changed));
    PreparedCall call{{.action = change.action, .path = change.path, .other_paths = real},
                      fmt::format("sftp_manage {} {}", change.action, change.path),
                      [&context, change, changed, real] {
                          return as_judged<apply_change>(files_of(context), changed, real, change);
                      }};
    if (change.operand) call.preview += fmt::format(" ({})", *change.operand);
    if (change.action == "rename") call.judged.other_paths.push_back(*change.operand);
    co_return call;
}

Task<json::Object> restore(sftp::RemoteFiles& files, std::string backup, std::string target) {
    const std::string bytes = CO_TRY(naming(co_await read_backup(files, backup), "reading backup", backup));
    CO_TRY(naming(co_await sftp::remote_write_text(files, target, bytes), "restoring remote file", target));
    co_return json::Object{{"backupPath", backup}, {"bytes", bytes.size()}, {"restored", true}, {"targetPath", target}};
}

Task<PreparedCall> sftp_rollback(const ToolContext& context) {
    const std::string backup = CO_TRY(context.arguments.required("backup_path"));
    const std::string target = CO_TRY(context.arguments.required("target_path"));
    if (!is_backup_path(backup, co_await sftp::home_folder(files_of(context)))) {
        co_return fail("INVALID_BACKUP_PATH: backup_path must be inside the Tessaron MCP backup directory");
    }
    std::vector<std::string> real = CO_TRY(co_await real_remote_places(files_of(context), {target}));
    co_return PreparedCall{{.path = target, .other_paths = real},
                           fmt::format("sftp_rollback {} -> {}", backup, target),
                           [&context, backup, target, real] {
                               return as_judged<restore>(files_of(context), {target}, real, backup, target);
                           }};
}

constexpr Tool tools[] = {
    {"sftp_list_dir", Addressing::session, prepare_list_dir, false},
    {"sftp_read_file", Addressing::session, prepare_read_file},
    {"sftp_write_file", Addressing::session, sftp_write_file},
    {"sftp_manage", Addressing::session, sftp_manage},
    {"sftp_rollback", Addressing::session, sftp_rollback},
};

}  // namespace

std::span<const Tool> file_tools() {
    return tools;
}

}  // namespace tessaron::mcp
