#include "commands/commands.h"
#include "ops/batch.h"
#include "ops/crontab.h"
#include "ops/docker.h"
#include "ops/metrics/collector.h"
#include "ops/processes.h"
#include "ops/systemd.h"
#include "ops/tcp_probe.h"

namespace tessaron {

void add_ops_commands(CommandTable& table) {
    table.add("poll_server_metrics", {"sessionId"}, unguarded,
              [](App& app, std::string session_id) { return ops::poll_server_metrics_core(app.core(), session_id); });

    table.add("kill_remote_process", {"sessionId", "pid"}, unguarded,
              [](App& app, std::string session_id, uint32_t pid) {
                  return ops::kill_remote_process(app.core(), session_id, pid);
              });

    table.add("list_docker_containers", {"sessionId"}, unguarded, [](App& app, std::string session_id) {
        return ops::list_docker_containers_core(app.core(), session_id);
    });

    table.add("docker_container_action", {"sessionId", "containerId", "action"}, unguarded,
              [](App& app, std::string session_id, std::string container, std::string action) {
                  return ops::docker_container_action(app.core(), session_id, container, action);
              });

    table.add("list_systemd_services", {"sessionId"}, unguarded,
              [](App& app, std::string session_id) { return ops::list_systemd_services_core(app.core(), session_id); });

    table.add("systemd_service_action", {"sessionId", "unit", "action"}, unguarded,
              [](App& app, std::string session_id, std::string unit, std::string action) {
                  return ops::systemd_service_action(app.core(), session_id, unit, action);
              });

    table.add("list_crontab_jobs", {"sessionId"}, unguarded,
              [](App& app, std::string session_id) { return ops::list_crontab_jobs_core(app.core(), session_id); });

    table.add("save_crontab_jobs", {"sessionId", "jobs"}, unguarded,
              [](App& app, std::string session_id, std::vector<ops::CrontabJob> jobs) {
                  return ops::save_crontab_jobs(app.core(), session_id, std::move(jobs));
              });

    table.add("batch_exec", {"req"}, vault_guard, [](App& app, ops::BatchExecRequest request) {
        return ops::batch_exec(app.core(), std::move(request), app.sink("batch-exec-progress"),
                               app.sink("host-key-verify"));
    });

    table.add("probe_hosts_tcp", {"hostIds", "timeoutMs"}, unguarded,
              [](App& app, std::optional<std::vector<std::string>> host_ids, std::optional<uint64_t> timeout_ms) {
                  return ops::probe_hosts_tcp(app.core(), host_ids.value_or(std::vector<std::string>()), timeout_ms);
              });
}

}  // namespace tessaron
