#include "mcp/service.h"

#include <algorithm>

#include "base/async.h"
#include "base/clock.h"
#include "base/uuid.h"
#include "session/core.h"
#include "storage/host_store.h"
#include "storage/settings_store.h"

namespace tessaron::mcp {

McpService::McpService(TessaronCore& core, McpSinks sinks, ApprovalLimits approval_limits)
    : core(core),
      sinks(std::move(sinks)),
      approvals(this->sinks.approval_prompt, std::bind_front(&McpService::remember_approved_pattern, this),
                approval_limits, this->sinks.approval_closed),
      audit_log(core.storage().data_dir, [&core] { return known_saved_secrets(core.storage()); }) {}

Async<> McpService::audit(McpAuditEntry entry, std::optional<McpAuditReservation> reservation) {
    if (entry.id.empty()) entry.id = new_uuid();
    entry.timestamp_ms = unix_millis();
    const McpAuditEntry stored = co_await blocking([&] {
        return reservation ? audit_log.append(std::move(entry), *std::move(reservation))
                           : audit_log.append(std::move(entry));
    });
    if (sinks.audit) sinks.audit(stored);
}

Async<> McpService::remember_approved_pattern(McpApprovedPattern pattern) {
    const auto is_same = [&](const McpApprovedPattern& other) {
        return other.host_id == pattern.host_id && other.server == pattern.server && other.tool == pattern.tool &&
               other.command_prefix == pattern.command_prefix;
    };
    const auto add = [&](AppSettings& settings) {
        auto& patterns = settings.mcp.approved_patterns;
        const auto same = std::ranges::find_if(patterns, is_same);
        if (same == patterns.end()) return patterns.push_back(pattern);
        // The rule covers what it was given for, now as before.
        if (same->risk_level.value_or(McpRiskLevel::medium) < pattern.risk_level) same->risk_level = pattern.risk_level;
    };
    // The call has been approved, and runs whether or not the settings can be saved.
    std::ignore = co_await blocking([&] { return update_settings(core.storage(), add); });
    // A window that had the settings without the pattern would take it away again with its next save.
    if (sinks.settings_changed) sinks.settings_changed();
}

}  // namespace tessaron::mcp
