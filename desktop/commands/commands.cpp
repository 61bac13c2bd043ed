/*
 * Builds the full command table by handing one empty table to each group in turn. The dispatcher
 * finds commands in this table alone, so a group whose call is left out here compiles, yet its
 * names are answered with "not found".
 */
#include "commands/commands.h"

namespace tessaron {

CommandTable all_commands() {
    CommandTable table;
    add_ai_commands(table);
    add_application_commands(table);
    add_cloud_commands(table);
    add_exchange_commands(table);
    add_host_commands(table);
    add_local_file_commands(table);
    add_local_terminal_commands(table);
    add_ops_commands(table);
    add_pane_commands(table);
    add_recording_commands(table);
    add_session_commands(table);
    add_mcp_commands(table);
    add_settings_commands(table);
    add_sftp_commands(table);
    add_snippet_commands(table);
    add_tunnel_commands(table);
    add_ssh_key_commands(table);
    add_vault_commands(table);
    add_window_commands(table);
    add_zmodem_commands(table);
    return table;
}

}  // namespace tessaron
