#include "ops/batch.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/semaphore.h"
#include "base/text.h"
#include "base/uuid.h"
#include "ops/remote_command.h"
#include "session/close_session.h"
#include "session/session_registry.h"
#include "storage/host_store.h"

namespace tessaron::ops {
namespace {

/// What the hosts of one batch share.
struct Batch {
    TessaronCore& core;
    std::string command;
    std::chrono::seconds deadline;
    Semaphore slots;
    std::map<std::string, std::string> open_sessions;  ///< by host id, as they were when the batch began
    BatchProgressFn report;
    ssh::HostKeyPromptFn ask_trust;
};

Result<std::vector<std::string>> distinct_host_ids(const std::vector<std::string>& requested) {
    if (requested.empty()) return fail("select at least one host for batch execution");
    std::vector<std::string> ids;
    std::set<std::string_view> seen;
    for (const std::string& id : requested) {
        if (!is_blank(id) && seen.insert(id).second) ids.push_back(id);
    }
    if (ids.empty()) return fail("no valid host IDs provided");
    return ids;
}

std::map<std::string, std::string> sessions_by_host(const SessionRegistry& registry) {
    std::map<std::string, std::string> sessions;
    for (const ActiveSessionInfo& session : registry.list_active_sessions()) {
        if (session.source_host_id) sessions[*session.source_host_id] = session.session_id;
    }
    return sessions;
}

/// Leaves the id of a session that it opens in `opened`, where it is still found once the deadline has struck.
Task<ssh::ExecResult> exec_with_session_reuse(const Batch& batch, const HostConfig& host,
                                              std::optional<std::string>& opened) {
    if (const auto open = batch.open_sessions.find(host.id); open != batch.open_sessions.end()) {
        co_return co_await run_remote_command(batch.core, open->second, batch.command);
    }
    const SshSessionPtr session = CO_TRY(co_await SshSession::open(batch.core.ssh_connector(), host, batch.ask_trust));
    batch.core.sessions().add(session);
    opened = session->id();
    co_return co_await run_remote_command(batch.core, session->id(), batch.command);
}

Task<ssh::ExecResult> exec_within_deadline(const Batch& batch, const HostConfig& host) {
    std::optional<std::string> opened;
    auto result = co_await with_timeout(batch.deadline, exec_with_session_reuse(batch, host, opened),
                                        fmt::format("timed out after {}s", batch.deadline.count()));
    if (opened) co_await disconnect_session_core(batch.core, *opened);
    co_return result;
}

/// Fills the row as far as the host gets.
Task<void> run_on_host(const Batch& batch, BatchHostResult& row) {
    const HostConfig host =
        CO_TRY(with_context(get_host_with_secrets(batch.core.storage(), row.host_id), "host lookup failed"));
    row.host_name = host.name.empty() ? host.host : host.name;
    row.host_addr = fmt::format("{}:{}", host.host, host.port);
    row.group = host.group;
    if (host.protocol != HostProtocol::ssh) {
        co_return fail("protocol {} is not supported for non-interactive batch exec (SSH only)",
                       host.protocol == HostProtocol::telnet ? "Telnet" : "Serial");
    }

    ssh::ExecResult result = CO_TRY(co_await exec_within_deadline(batch, host));
    row.exit_code = static_cast<int32_t>(result.exit_code);
    row.out = std::move(result.out);
    row.err = std::move(result.err);
    row.reused_session = batch.open_sessions.contains(host.id);
    if (result.exit_code != 0) co_return fail("exited with status {}", *row.exit_code);
    co_return ok();
}

Task<void> run_batch_host(Batch& batch, BatchHostResult& row) {
    const Semaphore::Permit slot = CO_TRY(co_await batch.slots.acquire());
    const Stopwatch watch;
    const Result<void> outcome = co_await run_on_host(batch, row);
    row.ok = outcome.has_value();
    if (!outcome) row.error = outcome.error().chain();
    row.duration_ms = watch.millis();
    batch.report(row);
    co_return ok();
}

}  // namespace

Task<BatchExecSummary> batch_exec(TessaronCore& core, BatchExecRequest request, BatchProgressFn report,
                                  ssh::HostKeyPromptFn ask_trust) {
    if (is_blank(request.command)) co_return fail("batch command cannot be empty");
    const std::vector<std::string> host_ids = CO_TRY(distinct_host_ids(request.host_ids));
    Batch batch{
        .core = core,
        .command = std::string(trim(request.command)),
        .deadline = std::chrono::seconds(std::clamp<uint64_t>(request.timeout_sec, 5, 300)),
        .slots = Semaphore(std::clamp<uint64_t>(request.concurrency, 1, 20)),
        .open_sessions = sessions_by_host(core.sessions()),
        .report = std::move(report),
        .ask_trust = std::move(ask_trust),
    };
    BatchExecSummary summary{.batch_id = new_uuid(), .command = batch.command, .started_at_ms = unix_millis()};
    for (const std::string& id : host_ids) {
        summary.results.push_back({.batch_id = summary.batch_id, .host_id = id, .host_name = id});
    }

    std::vector<Task<void>> hosts;
    for (BatchHostResult& row : summary.results) hosts.push_back(run_batch_host(batch, row));
    CO_TRY(co_await when_all(std::move(hosts)));

    summary.finished_at_ms = unix_millis();
    summary.total = summary.results.size();
    summary.succeeded = std::ranges::count_if(summary.results, &BatchHostResult::ok);
    summary.failed = summary.total - summary.succeeded;
    co_return summary;
}

}  // namespace tessaron::ops
