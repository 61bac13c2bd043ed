#include "ops/metrics/collector.h"

#include "base/clock.h"
#include "ops/embedded/metrics_probe_script.h"
#include "ops/metrics/parser.h"
#include "ops/remote_command.h"
#include "session/session_registry.h"

namespace tessaron::ops {

Task<ServerMetricsSnapshot> poll_server_metrics_core(TessaronCore& core, std::string session_id) {
    const SshSessionPtr session = CO_TRY(core.sessions().get_ssh_session(session_id));
    const auto probe =
        CO_TRY(co_await run_remote_command(core, session_id, script_command(embedded::metrics_probe_script)));
    auto snapshot = parse_server_metrics(probe.out, session->metrics_baseline().copy(), unix_millis());
    snapshot.session_id = std::move(session_id);
    snapshot.rtt_ms = probe.rtt_ms;
    *session->metrics_baseline().lock() = baseline_of(snapshot);
    co_return snapshot;
}

}  // namespace tessaron::ops
