#pragma once

#include "net/listener.h"
#include "ssh/connection.h"
#include "tunnel/tunnel_state.h"

namespace tessaron {

struct TunnelLimits {
    Duration socks5_exchange = 10s;
    /// For a connection to the target, made by either side.
    Duration connect = 15s;
    Duration remote_forward = 15s;
    Duration cancel_forward = 5s;
    /// The least time between two reports of the traffic in one direction of a connection.
    Duration report_interval = 250ms;
};

/// Carries the connections of one tunnel to their targets, and keeps its counters and its error text.
/// A failure concerns one connection only.
struct Forwarder {
    TunnelState& state;
    ssh::Connection& connection;
    const TunnelRoute route;
    const TunnelLimits limits;

    /// A client of a local or dynamic tunnel.
    Async<> carry_client(net::Listener::Caller client) const;
    /// A connection that arrived at the server's end of a remote tunnel.
    Async<> carry_channel(ssh::ChannelPtr channel) const;
};

}  // namespace tessaron
