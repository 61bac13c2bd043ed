#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mcp/call_target.h"
#include "safety/risk_level.h"
#include "storage/mcp_settings.h"

namespace tessaron::mcp {

/// A tool call, exactly as it will run.
struct McpPolicyRequest {
    std::string tool;
    McpCallTarget target;

    /// Exec tools: the command, the script, or the rendered snippet.
    std::string command;
    /// Exec tools: the folder the command starts in, when the call names one.
    std::optional<std::string> cwd;
    /// Whatever else the call makes a shell run, such as the line that starts a script's interpreter. Each is rated
    /// apart, so that an open quote in one hides nothing in another.
    std::vector<std::string> other_commands;

    /// sftp_manage: the action.
    std::string action;
    /// SFTP write tools: the remote path that changes. sftp_download: the local folder.
    std::optional<std::string> path;
    /// Whatever else the call writes on the same side: a rename's destination, the files of a transfer.
    std::vector<std::string> other_paths;
    /// sftp_download: a file would land in the data folder, beside the settings, the audit log or the keys.
    bool writes_data_folder = false;
    /// The local files that the call reads and sends to the host, with their links resolved.
    std::vector<std::string> sources;
    /// One of them lies in the data folder.
    bool reads_data_folder = false;
};

enum class McpPolicyOutcome { allow, ask, deny };

struct McpPolicyDecision {
    McpPolicyOutcome outcome = McpPolicyOutcome::ask;
    McpRiskLevel risk_level = McpRiskLevel::medium;
    std::vector<std::string> reasons;  ///< for the user
    std::string message;               ///< for the agent: why the call is denied
    std::optional<std::string> suggested_pattern;
    bool allow_remember_pattern = false;
    bool allow_host_30m = false;
    bool production = false;
};

/// Decides whether a call runs, needs the user's approval or is refused. Pure, and never fails.
McpPolicyDecision evaluate_tool_policy(const McpPolicyRequest& request, const McpSettings& settings);

}  // namespace tessaron::mcp
