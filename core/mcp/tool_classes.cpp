#include "mcp/tool_classes.h"

#include "base/word_list.h"

namespace tessaron::mcp {

bool is_exec_tool(std::string_view tool) {
    return is_one_of(tool, "ssh_exec ssh_exec_script run_snippet");
}

bool is_sftp_write_tool(std::string_view tool) {
    return is_one_of(tool, "sftp_write_file sftp_upload sftp_manage sftp_rollback");
}

bool is_read_only_tool(std::string_view tool) {
    return is_one_of(tool,
                     "list_hosts list_sessions list_snippets sftp_list_dir sftp_read_file diagnose_host docker_inspect "
                     "systemd_list crontab_list server_telemetry ssh_disconnect");
}

}  // namespace tessaron::mcp
