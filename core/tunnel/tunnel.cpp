#include "tunnel/tunnel.h"

#include "base/async.h"

namespace tessaron {

Tunnel::Tunnel(TunnelInfo info, ssh::ConnectionPtr connection, TunnelUpdateFn on_update, TunnelLimits limits)
    : connection_(std::move(connection)),
      state_(std::move(info), std::move(on_update)),
      forwarder_{state_, *connection_, state_.snapshot().route, limits} {}

Task<void> Tunnel::start() {
    CO_TRY(co_await (forwarder_.route.kind == TunnelKind::remote ? listen_on_server() : listen_here()));
    state_.report();
    co_return ok();
}

Task<void> Tunnel::listen_here() {
    const TunnelRoute& route = forwarder_.route;
    auto listener = CO_TRY(with_context(co_await net::Listener::bind(route.local_host, route.local_port),
                                        "failed binding local port {}", route.local_end()));
    // A socket is served by the thread that accepts it, which had best be the one of its channel.
    jobs_.start(connection_->strand(), [self = shared_from_this(), listener = std::move(listener)]() mutable {
        return self->accept_clients(std::move(listener));
    });
    co_return ok();
}

Async<> Tunnel::accept_clients(net::Listener listener) {
    for (;;) {
        auto client = co_await listener.accept_once();
        if (!client && client.error().is_cancelled()) co_return;
        if (!client) {
            co_return state_.change_and_report([&](TunnelInfo& info) {
                if (info.status != TunnelStatus::active) return;
                info.status = TunnelStatus::error;
                info.error = fmt::format("accept failed: {}", client.error());
            });
        }
        jobs_.start(connection_->strand(), [self = shared_from_this(), client = *std::move(client)]() mutable {
            return self->forwarder_.carry_client(std::move(client));
        });
    }
}

Task<void> Tunnel::listen_on_server() {
    const auto on_channel = [tunnel = weak_from_this()](ssh::ChannelPtr channel) {
        const auto self = tunnel.lock();
        if (!self) return;
        self->jobs_.start(self->connection_->strand(), [self, channel = std::move(channel)]() mutable {
            return self->forwarder_.carry_channel(std::move(channel));
        });
    };
    const TunnelRoute& route = forwarder_.route;
    const auto port =
        co_await with_timeout(forwarder_.limits.remote_forward,
                              connection_->request_remote_forward(route.remote_host, route.remote_port, on_channel));
    if (port) {
        state_.change([&](TunnelInfo& info) { info.route.remote_port = *port; });
        co_return ok();
    }
    const std::error_code code = port.error().code();
    if (code == std::errc::timed_out) co_return fail("remote tcpip-forward timed out on {}", route.remote_end());
    if (code == std::errc::address_in_use) {
        co_return fail("remote endpoint {} is already forwarded on this session", route.remote_end());
    }
    co_return fail("remote tcpip-forward failed on {}: {}", route.remote_end(), port.error());
}

Async<> Tunnel::stop() {
    state_.change([](TunnelInfo& info) { info.status = TunnelStatus::stopped; });
    jobs_.cancel();
    if (const TunnelRoute route = snapshot().route; route.kind == TunnelKind::remote) {
        std::ignore =
            co_await shielded(with_timeout(forwarder_.limits.cancel_forward,
                                           connection_->cancel_remote_forward(route.remote_host, route.remote_port)));
    }
    std::ignore = co_await shielded(jobs_.wait());
    state_.report();
}

}  // namespace tessaron
