#include "mcp/service.h"

#include <algorithm>

#include "base/async.h"
#include "base/clock.h"
#include "base/uuid.h"
#include "session/core.h"
#include "storage/settings_store.h"

namespace tessaron::mcp {

McpService::McpService(TessaronCore& core, McpSinks sinks, ApprovalLimits approval_limits)
    : core(core),
      sinks(std::move(sinks)),
      approvals(this->sinks.approval_prompt, std::bind_front(&McpService::remember_approved_pattern, this),
                approval_limits),
      audit_log(core.storage().data_dir) {}

Async<> McpService::audit(McpAuditEntry entry, std::optional<McpAuditReservation> reservation) {
    entry.id = new_uuid();
    entry.timestamp_ms = unix_millis();
    const McpAuditEntry stored = co_await blocking([&] {
        return reservation ? audit_log.append(std::move(entry), *std::move(reservation))
                           : audit_log.append(std::move(entry));
    });
    if (sinks.audit) sinks.audit(stored);
}

Async<> McpService::remember_approved_pattern(McpApprovedPattern pattern) {
    const auto is_same = [&](const McpApprovedPattern& other) {
        return other.host_id == pattern.host_id && other.tool == pattern.tool &&
               other.command_prefix == pattern.command_prefix;
    };
    const auto add = [&](AppSettings& settings) {
        auto& patterns = settings.mcp.approved_patterns;
        if (std::ranges::none_of(patterns, is_same)) patterns.push_back(pattern);
    };
    // The call has been approved, and runs whether or not the settings can be saved.
    std::ignore = co_await blocking([&] { return update_settings(core.storage(), add); });
    // A window that had the settings without the pattern would take it away again with its next save.
    if (sinks.settings_changed) sinks.settings_changed();
}

}  // namespace tessaron::mcp
