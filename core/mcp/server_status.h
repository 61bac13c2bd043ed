/*
 * Gathers the MCP server's settings, running state and audit chain result into one value, which
 * `keys` presents to a visitor as a single flat set of camelCase names.
 */
#pragma once

#include "mcp/audit_entry.h"
#include "storage/mcp_settings.h"

namespace tessaron::mcp {

struct McpServerStatus {
    McpSettings settings;
    bool running = false;
    std::string url;
    uint16_t port = 0;  ///< the bound one while running
    McpAuditChainReport audit;
    size_t tool_count = 0;
    std::optional<std::string> last_error;  ///< of the last start

    // The members are passed as mutable lvalues, so a visitor that takes references can fill them
    // as well as read them. A setting added to `settings` stays out until it has a line here.
    void keys(auto& key) {
        key("enabled", settings.enabled);
        key("running", running);
        key("url", url);
        key("bindHost", settings.bind_host);
        // Taken from the status itself, unlike the bind address above, which is the configured
        // one.
        key("port", port);
        key("authToken", settings.auth_token);
        key("allowExec", settings.allow_exec);
        key("allowSftpWrite", settings.allow_sftp_write);
        key("autoTrustKnownHosts", settings.auto_trust_known_hosts);
        key("defaultPolicy", settings.default_policy);
        key("allowAdhocConnect", settings.allow_adhoc_connect);
        key("requireApprovalForHighRisk", settings.require_approval_for_high_risk);
        key("redactOutputSecrets", settings.redact_output_secrets);
        key("auditChainValid", audit.valid);
        key("auditCount", audit.count);
        key("toolCount", tool_count);
        key("lastError", last_error);
    }
};

}  // namespace tessaron::mcp
