#pragma once

#include "base/job.h"
#include "tunnel/forwarder.h"

namespace tessaron {

/// One port forward on an SSH connection. It runs until it is stopped. Usable from any thread.
class Tunnel : public std::enable_shared_from_this<Tunnel> {
public:
    Tunnel(TunnelInfo info, ssh::ConnectionPtr connection, TunnelUpdateFn on_update, TunnelLimits limits);

    /// Listens, here or on the server. A failure leaves nothing behind.
    Task<void> start();
    /// Returns once the port is free and the connections have ended, in bounded time. Runs even in a cancelled task.
    Async<> stop();

    TunnelInfo snapshot() const { return state_.snapshot(); }

private:
    Task<void> listen_here();
    Task<void> listen_on_server();
    Async<> accept_clients(net::Listener listener);

    const ssh::ConnectionPtr connection_;
    TunnelState state_;
    const Forwarder forwarder_;
    JobSet jobs_;
};

}  // namespace tessaron
