#include "commands/commands.h"
#include "session/core.h"
#include "tunnel/tunnel_registry.h"

namespace tessaron {

void add_tunnel_commands(CommandTable& table) {
    table.add("create_tunnel", {"req"}, unguarded, [](App& app, CreateTunnelRequest request) {
        return app.core().tunnels().start_tunnel(std::move(request), app.sink("tunnel-update"));
    });
    table.add("list_tunnels", {"sessionId"}, unguarded, [](App& app, std::optional<std::string> session_id) {
        return app.core().tunnels().list_tunnels(session_id);
    });
    table.add("stop_tunnel", {"tunnelId"}, unguarded,
              [](App& app, std::string tunnel_id) { return app.core().tunnels().stop_tunnel(std::move(tunnel_id)); });
}

}  // namespace tessaron
