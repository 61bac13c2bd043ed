#pragma once

#include <string_view>

// A tool is in at most one class; ssh_connect and sftp_download are in none.

namespace tessaron::mcp {

bool is_exec_tool(std::string_view tool);
bool is_sftp_write_tool(std::string_view tool);
bool is_read_only_tool(std::string_view tool);

}  // namespace tessaron::mcp
