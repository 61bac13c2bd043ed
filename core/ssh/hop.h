#pragma once

#include "base/job.h"
#include "ssh/remote_forwards.h"
#include "ssh/transport.h"

namespace tessaron::ssh {

/// The connection to one server on the way, or to the target. Private to this library. Dropping it aborts it.
class Hop {
public:
    static Result<std::unique_ptr<Hop>> over_socket(net::SocketStream socket);
    /// A connection that runs inside a channel of the previous hop.
    static Result<std::unique_ptr<Hop>> over_channel(ChannelPtr channel);

    explicit Hop(TransportPtr transport) : transport_(std::move(transport)) {}
    Hop(const Hop&) = delete;
    Hop& operator=(const Hop&) = delete;
    ~Hop() { transport_->abort(); }

    const TransportPtr& transport() const { return transport_; }
    RemoteForwardRegistry& forwards() const { return *forwards_; }
    bool forwards_agent() const { return forwards_agent_; }

    /// After login, on the transport's strand: starts the keep-alives and serves the channels that the server opens.
    void establish(Duration keep_alive, bool forward_agent);

    Task<ChannelPtr> open_direct_tcpip(std::string host, uint16_t port, std::string origin_host, uint16_t origin_port);

    /// Sends the disconnect message and sees it off, all within `limit`.
    Async<> disconnect(std::string description, Duration limit);

private:
    const TransportPtr transport_;
    const std::shared_ptr<RemoteForwardRegistry> forwards_ = std::make_shared<RemoteForwardRegistry>();
    bool forwards_agent_ = false;
    Job carrier_;  ///< Copies between the transport's socket and the previous hop's channel.
};

/// Disconnects the target, then its jump hosts from the last to the first, since each carries the ones after it.
Async<> disconnect_route(const Route& route, std::string description, const Limits& limits);

}  // namespace tessaron::ssh
