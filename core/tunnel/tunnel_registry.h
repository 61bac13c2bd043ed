#pragma once

#include "base/guarded.h"
#include "ssh/connection.h"
#include "tunnel/tunnel_records.h"

namespace tessaron {

class Tunnel;

/// The tunnels that have been started and not stopped, whatever their status. Usable from any thread.
class TunnelRegistry {
public:
    /// Gives the SSH connection of a session, or the reason why there is none.
    using FindConnection = std::function<Result<ssh::ConnectionPtr>(const std::string& session_id)>;

    explicit TunnelRegistry(FindConnection find_connection) : find_connection_(std::move(find_connection)) {}

    /// `on_update` may be empty.
    Task<TunnelInfo> start_tunnel(CreateTunnelRequest request, TunnelUpdateFn on_update);
    /// Starts those that are enabled, in order. A failure is logged and stops nothing else.
    Async<> start_auto_tunnels(std::string session_id, std::vector<SavedTunnelSpec> specs);

    /// Of one session or of all, the oldest first.
    std::vector<TunnelInfo> list_tunnels(const std::optional<std::string>& session_id) const;

    Task<void> stop_tunnel(std::string tunnel_id);
    /// Call it once the session can no longer be found, or a tunnel that is just starting would outlive it.
    Async<> stop_session_tunnels(std::string session_id);

private:
    using TunnelPtr = std::shared_ptr<Tunnel>;

    bool listens_at(const TunnelRoute& route) const;
    /// Gives how many there were.
    Async<size_t> stop_where(std::string TunnelInfo::* field, std::string value);

    const FindConnection find_connection_;
    Guarded<std::vector<TunnelPtr>> tunnels_;
};

}  // namespace tessaron
