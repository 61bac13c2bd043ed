#pragma once

#include "base/record.h"
#include "safety/risk_level.h"
#include "storage/defaults.h"

namespace tessaron {

enum class McpHostPolicy { inherit, ask, allow, readonly, deny };
constexpr auto enum_names(McpHostPolicy) {
    return names("inherit", "ask", "allow", "readonly", "deny");
}

enum class McpDefaultPolicy { ask, readonly, allow };
constexpr auto enum_names(McpDefaultPolicy) {
    return names("ask", "readonly", "allow");
}

/// An approval that the user chose to remember.
struct McpApprovedPattern {
    std::string id;
    std::optional<std::string> host_id;  ///< none: the pattern belongs to `server`
    std::string tool;
    std::string command_prefix;
    int64_t created_at = 0;
    /// The highest rating that the pattern covers, that of the call approved. Patterns of earlier builds have none,
    /// and cover medium.
    std::optional<McpRiskLevel> risk_level;
    /// Without a saved host: the server of the session on which it was approved ("address:port"). Without either, the
    /// pattern covers nothing.
    std::optional<std::string> server;

    void keys(auto& key) {
        key("id", id, json::required);
        key("hostId", host_id);
        key("tool", tool, json::required);
        key("commandPrefix", command_prefix, json::required);
        key("createdAt", created_at);
        key("riskLevel", risk_level);
        key("server", server);
    }
};

struct McpSettings {
    bool enabled = false;
    std::string bind_host = default_bind_host;
    uint16_t port = 17890;
    std::string auth_token;  ///< filled in when the settings are loaded or saved
    bool allow_exec = true;
    bool allow_sftp_write = true;
    bool auto_trust_known_hosts = false;
    McpDefaultPolicy default_policy = McpDefaultPolicy::ask;
    bool allow_adhoc_connect = false;
    bool require_approval_for_high_risk = true;
    bool redact_output_secrets = true;
    std::map<std::string, McpHostPolicy, std::less<>> host_policies;  ///< by saved host id
    std::vector<McpApprovedPattern> approved_patterns;
    uint32_t audit_retention_days = 7;  ///< 0 keeps every entry

    void keys(auto& key) {
        key("enabled", enabled);
        key("bindHost", bind_host);
        key("port", port);
        key("authToken", auth_token);
        key("allowExec", allow_exec);
        key("allowSftpWrite", allow_sftp_write);
        key("autoTrustKnownHosts", auto_trust_known_hosts);
        key("defaultPolicy", default_policy);
        key("allowAdhocConnect", allow_adhoc_connect);
        key("requireApprovalForHighRisk", require_approval_for_high_risk);
        key("redactOutputSecrets", redact_output_secrets);
        key("hostPolicies", host_policies);
        key("approvedPatterns", approved_patterns);
        key("auditRetentionDays", audit_retention_days);
    }
};

}  // namespace tessaron
