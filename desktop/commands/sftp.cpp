#include "commands/commands.h"
#include "session/core.h"
#include "session/session_registry.h"
#include "sftp/changes.h"
#include "sftp/contents.h"
#include "sftp/listing.h"
#include "sftp/search.h"
#include "sftp/transfer/service.h"
#include "ssh/exec.h"

namespace tessaron {
namespace {

using namespace sftp;

constexpr Duration search_limit = 60s;

/// The command that runs a remote operation on the files of the session named first.
template <auto operation>
constexpr auto on_session = nullptr;

template <class T, class... Args, Task<T> (*operation)(RemoteFiles&, Args...)>
constexpr auto on_session<operation> = [](App& app, std::string session_id, Args... arguments) -> Task<T> {
    const SshSessionPtr session = CO_TRY(app.core().sessions().get_ssh_session(session_id));
    co_return co_await operation(session->files(), std::move(arguments)...);
};

Task<std::vector<RemoteSearchHit>> sftp_search_remote(App& app, std::string session_id, std::string base_dir,
                                                      std::string query, bool search_content,
                                                      std::optional<uint64_t> max_results) {
    if (is_blank(query)) co_return fail("search query cannot be empty");
    const SshSessionPtr session = CO_TRY(app.core().sessions().get_ssh_session(session_id));
    base_dir = co_await path_as_meant(session->files(), base_dir, std::string(trim(base_dir)));
    const std::string command = remote_search_command({base_dir, query, search_content, max_results});
    const ssh::ExecResult found = CO_TRY(co_await ssh::exec_command(session->connection(), command, search_limit));
    // The paths keep their bytes, so that a hit opens the very file found.
    co_return parse_remote_search_output(found.out_bytes, search_content);
}

Task<SftpService::TaskIds> sftp_upload(App& app, std::string session_id, std::vector<std::string> local_paths,
                                       std::string remote_dir) {
    const SshSessionPtr session = CO_TRY(app.core().sessions().get_ssh_session(session_id));
    co_return co_await app.core().transfers().start_upload(session->files(), std::move(local_paths),
                                                           std::move(remote_dir), app.sink("transfer-progress"));
}

Task<SftpService::TaskIds> sftp_download(App& app, std::string session_id, std::string remote_path,
                                         std::string local_dir, bool is_dir) {
    const SshSessionPtr session = CO_TRY(app.core().sessions().get_ssh_session(session_id));
    co_return co_await app.core().transfers().start_download(
        session->files(), std::move(remote_path), std::move(local_dir), is_dir, app.sink("transfer-progress"));
}

}  // namespace

void add_sftp_commands(CommandTable& table) {
    table.add("sftp_list_dir", {"sessionId", "path"}, unguarded, on_session<remote_list_dir>);
    table.add("sftp_read_text", {"sessionId", "path"}, unguarded, on_session<remote_read_text>);
    table.add("sftp_write_text", {"sessionId", "path", "content"}, unguarded, on_session<remote_write_text>);
    table.add("sftp_mkdir", {"sessionId", "path"}, unguarded, on_session<remote_mkdir>);
    table.add("sftp_create_file", {"sessionId", "path"}, unguarded, on_session<remote_create_empty_file>);
    table.add("sftp_rename", {"sessionId", "oldPath", "newPath"}, unguarded, on_session<remote_rename>);
    table.add("sftp_chmod", {"sessionId", "path", "mode", "recursive"}, vault_guard, on_session<remote_chmod>);
    table.add("sftp_delete", {"sessionId", "path", "isDir"}, unguarded, on_session<remote_delete>);
    table.add("sftp_search_remote", {"sessionId", "baseDir", "query", "searchContent", "maxResults"}, unguarded,
              sftp_search_remote);

    table.add("sftp_upload", {"sessionId", "localPaths", "remoteDir"}, unguarded, sftp_upload);
    table.add("sftp_download", {"sessionId", "remotePath", "localDir", "isDir"}, unguarded, sftp_download);
    table.add("sftp_cancel_transfer", {"taskId"}, unguarded, [](App& app, std::string task_id) {
        app.core().transfers().cancel_transfer(task_id);
        return ok();
    });
    table.add("sftp_pause_transfer", {"taskId"}, unguarded,
              [](App& app, std::string task_id) { return app.core().transfers().pause_transfer(task_id); });
    table.add("sftp_resume_transfer", {"taskId"}, unguarded,
              [](App& app, std::string task_id) { return app.core().transfers().resume_transfer(task_id); });
}

}  // namespace tessaron
