#pragma once

#include "safety/command_risk.h"

#include <optional>
#include <string>
#include <vector>

#include "mcp/call_target.h"
#include "mcp/local_places.h"
#include "safety/own_places.h"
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
    /// Exec tools: the commands go to a shell whose grammar the rating does not read, as on a server without a POSIX
    /// shell.
    bool shell_unread = false;
    /// Exec tools: the scripts that the command runs by their path, as read from the server before it is judged.
    ScriptTexts scripts;
    /// Exec tools: what earlier calls on the same server wrote while they read a store of credentials.
    SecretCopies secret_copies;

    /// sftp_manage: the action.
    std::string action;
    /// SFTP write tools: the remote path that changes. sftp_download: the local folder.
    std::optional<std::string> path;
    /// Whatever else the call writes on the same side: a rename's destination, the files of a transfer.
    std::vector<std::string> other_paths;
    /// SFTP tools that read: the remote paths read or listed, as written and where their links lead.
    std::vector<std::string> read_paths;
    /// The program's own files as the server may show them: on one that is this machine every one
    /// (`find_own_places`, `OwnPlaceReach::here`), on any other those that a path or a name names
    /// (`find_own_places_elsewhere`).
    std::vector<std::string> own_places;
    OwnPlaceReach own_reach = OwnPlaceReach::here;
    /// sftp_download: where the worst placed of its files lands.
    LocalWrite local_write = LocalWrite::none;
    /// A local file that the call reads and sends to the host holds keys or credentials, or lies in the data folder.
    bool reads_secrets = false;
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
    /// Some of what the call runs cannot be read from its text. No grant covers such a call.
    bool opaque = false;
    /// Exec tools: what the command writes while it reads a store of credentials, to be remembered once it runs.
    std::vector<std::string> secret_copies;
    bool secret_copies_unknown = false;
};

/// Whether an earlier grant may cover a call so decided: one whose rating saw all that runs, below critical, and not
/// on a production host.
bool may_be_covered(const McpPolicyDecision& decision);

/// Decides whether a call runs, needs the user's approval or is refused. Pure, and never fails.
McpPolicyDecision evaluate_tool_policy(const McpPolicyRequest& request, const McpSettings& settings);

}  // namespace tessaron::mcp
