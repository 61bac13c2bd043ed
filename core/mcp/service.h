#pragma once

#include <functional>

#include "mcp/approvals.h"
#include "mcp/audit_log.h"
#include "mcp/calls_in_flight.h"
#include "mcp/client_names.h"
#include "mcp/same_server.h"
#include "mcp/secret_copies.h"
#include "mcp/tools/posix_shell.h"
#include "sftp/transfer/task.h"
#include "ssh/prompts.h"

namespace tessaron {
class TessaronCore;
}

namespace tessaron::mcp {

/// How the service reaches the user. The console program has none of them.
struct McpSinks {
    Approvals::PromptSink approval_prompt;
    std::function<void(const McpAuditEntry&)> audit;
    ssh::HostKeyPromptFn host_key_prompt;
    sftp::TransferProgressSink transfer_progress;
    /// A tool has opened or closed a session.
    std::function<void()> sessions_changed;
    /// An approval has been remembered in the settings.
    std::function<void()> settings_changed;
    /// A question to the user has been answered, has timed out, or its call has been cancelled: it is to close.
    Approvals::ClosedSink approval_closed;
};

/// What all MCP requests of one program share. Usable from any thread.
struct McpService {
    McpService(TessaronCore& core, McpSinks sinks, ApprovalLimits approval_limits = {});

    /// Gives the entry its time, and an id unless it has one, then logs and announces it, even in a cancelled task.
    /// With a reservation, through its files.
    Async<> audit(McpAuditEntry entry, std::optional<McpAuditReservation> reservation = std::nullopt);

    void announce_sessions() const {
        if (sinks.sessions_changed) sinks.sessions_changed();
    }

    TessaronCore& core;
    const McpSinks sinks;
    ClientNames clients;
    CallsInFlight calls;
    Approvals approvals;
    McpAuditLog audit_log;
    ServersWithoutPosixShell servers_without_posix_shell;
    ServersShowingDataFolder servers_showing_data_folder;
    ServersSecretCopies servers_secret_copies;
    /// How often a call whose client asked for progress reports it.
    Duration progress_interval = 2s;

private:
    Async<> remember_approved_pattern(McpApprovedPattern pattern);
};

}  // namespace tessaron::mcp
