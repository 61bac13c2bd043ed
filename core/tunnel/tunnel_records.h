#pragma once

#include <functional>

#include "storage/session_options.h"

namespace tessaron {

enum class TunnelStatus { active, stopped, error };
constexpr auto enum_names(TunnelStatus) {
    return names("active", "stopped", "error");
}

struct CreateTunnelRequest {
    std::string session_id;
    std::optional<std::string> name;
    TunnelRoute route;

    void keys(auto& key) {
        key("sessionId", session_id, json::required);
        key("name", name);
        route.keys(key);
    }
};

struct TunnelInfo {
    std::string id;
    std::string session_id;
    std::string name;
    TunnelRoute route;  ///< With the port on which the server really listens.
    uint32_t active_connections = 0;
    uint64_t bytes_tx = 0;  ///< From this machine into the SSH connection.
    uint64_t bytes_rx = 0;
    TunnelStatus status = TunnelStatus::active;
    std::optional<std::string> error;  ///< Of the tunnel, or of its latest connection.
    int64_t created_at = 0;

    void keys(auto& key) {
        key("id", id);
        key("sessionId", session_id);
        key("name", name);
        route.keys(key);
        key("activeConnections", active_connections);
        key("bytesTx", bytes_tx);
        key("bytesRx", bytes_rx);
        key("status", status);
        key("error", error);
        key("createdAt", created_at);
    }
};

/// Hears of a tunnel's changes, one at a time and in order. It must not block.
using TunnelUpdateFn = std::function<void(const TunnelInfo&)>;

/// Not empty, and without white space, control characters or a slash.
bool is_valid_forward_host(std::string_view host);

/// The request's route, with its hosts trimmed and its defaults filled in.
Result<TunnelRoute> validate_tunnel_request(const CreateTunnelRequest& request);

std::string default_tunnel_name(const TunnelRoute& route);

}  // namespace tessaron
