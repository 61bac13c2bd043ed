#include "commands/commands.h"
#include "session/close_session.h"
#include "session/open_session.h"
#include "session/session_registry.h"
#include "ssh/exec.h"

namespace tessaron {
namespace {

constexpr Duration remote_command_limit = 60s;

Task<ConnectResult> announce(App& app, Task<ConnectResult> connecting) {
    ConnectResult result = CO_TRY(co_await std::move(connecting));
    app.emit("sessions-updated");
    co_return result;
}

}  // namespace

void add_session_commands(CommandTable& table) {
    table.add("connect_host", {"hostId"}, vault_guard, [](App& app, std::string host_id) {
        return announce(app, connect_host_core(app.core(), std::move(host_id), app.sink("host-key-verify")));
    });

    table.add("quick_connect", {"req"}, vault_guard, [](App& app, QuickConnectRequest request) {
        return announce(app, open_session(app.core(), host_config_from_quick_connect(std::move(request)),
                                          app.sink("host-key-verify")));
    });

    table.add("disconnect_session", {"sessionId"}, unguarded, [](App& app, std::string session_id) -> Async<> {
        co_await disconnect_session_core(app.core(), std::move(session_id));
        app.emit("sessions-updated");
    });

    table.add("list_active_ssh_sessions", unguarded,
              [](App& app) { return app.core().sessions().list_active_sessions(); });

    table.add("exec_remote_command", {"sessionId", "command"}, unguarded,
              [](App& app, std::string session_id, std::string command) -> Task<ssh::ExecResult> {
                  const SshSessionPtr session = CO_TRY(app.core().sessions().get_ssh_session(session_id));
                  co_return co_await ssh::exec_command(session->connection(), std::move(command), remote_command_limit,
                                                       ssh::OnTimeout::keep_output);
              });

    table.add("resolve_host_key_prompt", {"promptId", "trust"}, unguarded,
              [](App& app, std::string prompt_id, bool trust) {
                  app.core().ssh_connector().resolve_host_key_prompt(prompt_id, trust);
                  return ok();
              });

    table.add("resolve_auth_prompt", {"promptId", "responses"}, unguarded,
              [](App& app, std::string prompt_id, ssh::AuthResponses responses) {
                  app.core().ssh_connector().resolve_auth_prompt(prompt_id, std::move(responses));
                  return ok();
              });
}

}  // namespace tessaron
