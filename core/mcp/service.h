#pragma once

#include <functional>

#include "mcp/approvals.h"
#include "mcp/audit_log.h"
#include "mcp/client_names.h"

namespace tessaron {
class TessaronCore;
}

namespace tessaron::mcp {

/// How the service reaches the user. The console program has none of them.
struct McpSinks {
    Approvals::PromptSink approval_prompt;
    std::function<void(const McpAuditEntry&)> audit;
    /// An approval has been remembered in the settings.
    std::function<void()> settings_changed;
};

/// What all MCP requests of one program share. Usable from any thread.
struct McpService {
    McpService(TessaronCore& core, McpSinks sinks, ApprovalLimits approval_limits = {});

    /// Gives the entry its id and time, then logs and announces it, even in a cancelled task.
    Async<> audit(McpAuditEntry entry);

    TessaronCore& core;
    const McpSinks sinks;
    ClientNames clients;
    Approvals approvals;
    McpAuditLog audit_log;

private:
    Async<> remember_approved_pattern(McpApprovedPattern pattern);
};

}  // namespace tessaron::mcp
