/*
 * Answers the tools that report a server's state: metrics, a diagnosis, containers, services and
 * cron jobs. Each handler takes a session from its context, awaits a reader in `ops` and shapes
 * the outcome as a JSON object. The table at the end ties each handler to its tool name and to the
 * way its target is addressed.
 */
#include "mcp/tools/diagnosis.h"
#include "mcp/tools/tool.h"
#include "ops/crontab.h"
#include "ops/docker.h"
#include "ops/metrics/collector.h"
#include "ops/remote_command.h"
#include "ops/systemd.h"
#include "ssh/exec.h"

namespace tessaron::mcp {
namespace {

// Reads the session straight from the target, which the other handlers do not. That relies on
// `Addressing::session`, under which a target resolved without an error carries an open session.
Task<json::Object> server_telemetry(const ToolContext& context) {
    const auto snapshot = CO_TRY(co_await ops::poll_server_metrics_core(context.core, context.target.session->id()));
    co_return to_object(snapshot);
}

Task<json::Object> diagnose_host(const ToolContext& context) {
    const TargetSession session = CO_TRY(co_await context.ssh_session());
    // A missing argument gives 30; 3 becomes 5, and 500 becomes 100.
    const uint64_t lines = std::clamp<uint64_t>(context.arguments.number("include_journal_lines").value_or(30), 5, 100);
    // The host's own account first: a server that serves one channel a connection (tinysshd) ends it afterwards, and
    // the metrics that then cannot be read are named as not checked.
    const auto run = CO_TRY(co_await ops::run_in_posix_shell(context.core, session.id, diagnosis_command(lines), 20s));
    // A failure here does not fail the call: `diagnose` gets nullopt and still reports on the
    // output of the first command.
    const auto telemetry = co_await ops::poll_server_metrics_core(context.core, session.id);
    json::Object report = diagnose(run.out, telemetry ? std::optional(*telemetry) : std::nullopt);
    report["sessionId"] = session.id;
    co_return report;
}

Task<json::Object> docker_inspect(const ToolContext& context) {
    const TargetSession session = CO_TRY(co_await context.ssh_session());
    const auto containers = CO_TRY(co_await ops::list_docker_containers_core(context.core, session.id));
    // Both counts come from the one list that is returned, so they agree with it even if
    // containers change meanwhile.
    co_return json::Object{{"containers", json::to_value(containers)},
                           {"running", std::ranges::count(containers, "running", &ops::DockerContainer::state)},
                           {"sessionId", session.id},
                           {"total", containers.size()}};
}

Task<json::Object> systemd_list(const ToolContext& context) {
    const TargetSession session = CO_TRY(co_await context.ssh_session());
    const bool failed_only = context.arguments.flag("failed_only").value_or(false);
    const auto units = CO_TRY(co_await ops::list_systemd_services_core(context.core, session.id, failed_only));
    // Counted over the units listed for this `failed_only`, as `total` is. The flag is echoed so
    // that a reader can tell which list the numbers describe.
    co_return json::Object{{"failedCount", std::ranges::count(units, "failed", &ops::SystemdUnit::active_state)},
                           {"failedOnly", failed_only},
                           {"services", json::to_value(units)},
                           {"sessionId", session.id},
                           {"total", units.size()}};
}

Task<json::Object> crontab_list(const ToolContext& context) {
    const TargetSession session = CO_TRY(co_await context.ssh_session());
    const auto jobs = CO_TRY(co_await ops::list_crontab_jobs_core(context.core, session.id));
    // Disabled jobs stay in `jobs`: with five jobs and three enabled, `total` is 5 and
    // `enabledCount` 3.
    co_return json::Object{{"enabledCount", std::ranges::count(jobs, true, &ops::CrontabJob::enabled)},
                           {"jobs", json::to_value(jobs)},
                           {"sessionId", session.id},
                           {"total", jobs.size()}};
}

// `exact_host` accepts an open session too, or a saved host by its id or full name, ignoring ASCII
// case. Unlike a looser lookup, it takes no part of a name, so a report cannot come from a host
// that merely resembles the one asked for.
constexpr Tool tools[] = {
    {"server_telemetry", Addressing::session, as_it_is<server_telemetry>},
    {"diagnose_host", Addressing::exact_host, as_it_is<diagnose_host>},
    {"docker_inspect", Addressing::exact_host, as_it_is<docker_inspect>},
    {"systemd_list", Addressing::exact_host, as_it_is<systemd_list>},
    {"crontab_list", Addressing::exact_host, as_it_is<crontab_list>},
};

}  // namespace

std::span<const Tool> state_tools() {
    // The array has static storage, so the span stays valid for the whole run.
    return tools;
}

}  // namespace tessaron::mcp
