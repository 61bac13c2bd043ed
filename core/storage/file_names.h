#pragma once

#include <string_view>

// What the data folder holds.

namespace tessaron {

inline constexpr std::string_view hosts_file = "hosts.json";
inline constexpr std::string_view snippets_file = "snippets.json";
inline constexpr std::string_view known_hosts_file = "known_hosts.json";
inline constexpr std::string_view settings_file = "settings.json";
inline constexpr std::string_view account_file = "maker_account.json";
inline constexpr std::string_view audit_log_file = "mcp_audit.jsonl";
inline constexpr std::string_view keys_folder = "keys";
/// Where the running MCP endpoint tells agents how to reach it.
inline constexpr std::string_view runtime_file = "mcp-runtime.json";
/// Held locked by the one process that may change the folder, and naming it.
inline constexpr std::string_view owner_lock_file = ".tessaron.lock";

}  // namespace tessaron
