#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/record.h"
#include "safety/risk_level.h"

namespace tessaron::mcp {

/// The user's answer to a prompt.
enum class McpApprovalScope { deny, once, session, host_30m, command_pattern };
constexpr auto enum_names(McpApprovalScope) {
    return names("deny", "once", "session", "host30m", "command_pattern");
}

struct McpApprovalPrompt {
    std::string prompt_id;
    std::string client_name;
    std::string tool;
    std::optional<std::string> host_id;
    std::string host_label;
    std::string host_group;
    std::vector<std::string> host_tags;
    McpRiskLevel risk_level = McpRiskLevel::medium;
    std::vector<std::string> risk_reasons;
    std::string command_preview;
    std::optional<std::string> suggested_pattern;
    bool allow_remember_pattern = false;
    bool allow_host_30m = false;
    /// Whether a grant for the session would cover the next such call. It would not for a critical call, one that
    /// cannot be seen through, or one on a production host.
    bool allow_session = false;
    uint64_t timeout_sec = 0;
    int64_t created_at_ms = 0;

    void keys(auto& key) {
        key("promptId", prompt_id);
        key("clientName", client_name);
        key("tool", tool);
        key("hostId", host_id);
        key("hostLabel", host_label);
        key("hostGroup", host_group);
        key("hostTags", host_tags);
        key("riskLevel", risk_level);
        key("riskReasons", risk_reasons);
        key("commandPreview", command_preview);
        key("suggestedPattern", suggested_pattern);
        key("allowRememberPattern", allow_remember_pattern);
        key("allowHost30m", allow_host_30m);
        key("allowSession", allow_session);
        key("timeoutSec", timeout_sec);
        key("createdAtMs", created_at_ms);
    }
};

}  // namespace tessaron::mcp
