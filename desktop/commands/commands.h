/*
 * Declares the functions that each add one group of commands to a table, and the one that gathers
 * them all. Each takes the caller's table by reference and extends it, so a group can also be
 * registered alone. A new group needs three things: a declaration here, a definition, and a call
 * in `all_commands`.
 */
#pragma once

#include "app/command_table.h"

namespace tessaron {

/// Every command of the program.
CommandTable all_commands();

// One for each file of this folder.
void add_ai_commands(CommandTable& table);
void add_application_commands(CommandTable& table);
void add_cloud_commands(CommandTable& table);
void add_exchange_commands(CommandTable& table);
void add_host_commands(CommandTable& table);
void add_local_file_commands(CommandTable& table);
void add_local_terminal_commands(CommandTable& table);
void add_ops_commands(CommandTable& table);
void add_pane_commands(CommandTable& table);
void add_recording_commands(CommandTable& table);
void add_session_commands(CommandTable& table);
void add_mcp_commands(CommandTable& table);
void add_settings_commands(CommandTable& table);
void add_sftp_commands(CommandTable& table);
void add_snippet_commands(CommandTable& table);
void add_tunnel_commands(CommandTable& table);
void add_ssh_key_commands(CommandTable& table);
void add_vault_commands(CommandTable& table);
void add_window_commands(CommandTable& table);
void add_zmodem_commands(CommandTable& table);

}  // namespace tessaron
