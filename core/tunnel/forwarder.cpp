#include "tunnel/forwarder.h"

#include "base/async.h"
#include "base/clock.h"
#include "net/dial.h"
#include "tunnel/socks5_server.h"

namespace tessaron {
namespace {

using Caller = net::Listener::Caller;

/// Fails with `timeout_text` after `limit`, and otherwise with `failure_text` over the cause.
template <class T>
Task<T> attempt(Duration limit, Task<T> task, std::string timeout_text, std::string failure_text) {
    const auto explained = [&]() -> Task<T> { co_return with_context(co_await std::move(task), "{}", failure_text); };
    co_return co_await with_timeout(limit, explained(), std::move(timeout_text));
}

/// One direction. However it ends, the other goes on: what the far side has sent must still arrive.
Task<void> pump(const Forwarder& tunnel, ByteStream& from, net::DuplexStream& to, uint64_t TunnelInfo::* counter) {
    Stopwatch since_report;
    const auto count = [&](size_t bytes) {
        tunnel.state.change([&](TunnelInfo& info) { info.*counter += bytes; });
        if (since_report.elapsed() < tunnel.limits.report_interval) return;
        tunnel.state.report();
        since_report = {};
    };
    if (!co_await net::copy_stream(from, to, count)) std::ignore = co_await to.send_eof();
    co_return ok();
}

Task<void> pipe_tunnel_streams(const Forwarder& tunnel, net::SocketStream& socket, ssh::Channel& channel) {
    tunnel.state.change([](TunnelInfo& info) {
        if (info.status != TunnelStatus::error) info.error.reset();
    });
    return when_both(pump(tunnel, socket, channel, &TunnelInfo::bytes_tx),
                     pump(tunnel, channel, socket, &TunnelInfo::bytes_rx));
}

Task<ssh::ChannelPtr> open_channel(const Forwarder& tunnel, const Caller& client, const Socks5Target& target,
                                   std::string_view name) {
    return attempt(tunnel.limits.connect,
                   tunnel.connection.open_direct_tcpip(target.host, target.port, client.address, client.port),
                   fmt::format("{} timed out to {}:{}", name, target.host, target.port),
                   fmt::format("{} failed to {}:{}", name, target.host, target.port));
}

Task<void> forward_local(const Forwarder& tunnel, Caller client) {
    const Socks5Target target{tunnel.route.remote_host, tunnel.route.remote_port};
    const auto channel = CO_TRY(co_await open_channel(tunnel, client, target, "direct-tcpip"));
    co_return co_await pipe_tunnel_streams(tunnel, client.stream, *channel);
}

Task<void> forward_dynamic(const Forwarder& tunnel, Caller client) {
    const auto target = CO_TRY(co_await attempt(tunnel.limits.socks5_exchange, socks5_accept_handshake(client.stream),
                                                "SOCKS5 handshake timed out", "SOCKS5 handshake failed"));
    const auto channel = co_await open_channel(tunnel, client, target, "SOCKS5 direct-tcpip");
    const auto told =
        co_await socks5_reply(client.stream, channel ? Socks5Reply::succeeded : Socks5Reply::connection_refused);
    if (!channel) co_return fail(channel.error());
    if (!told) co_return ok();
    co_return co_await pipe_tunnel_streams(tunnel, client.stream, **channel);
}

Task<void> forward_remote(const Forwarder& tunnel, ssh::ChannelPtr channel) {
    const TunnelRoute& route = tunnel.route;
    auto target = CO_TRY(co_await net::dial(route.local_host, route.local_port, tunnel.limits.connect,
                                            fmt::format("remote forward target {} timed out", route.local_end()),
                                            fmt::format("remote forward target {} unreachable", route.local_end())));
    co_return co_await pipe_tunnel_streams(tunnel, target, *channel);
}

Async<> count_connection(TunnelState& state, Task<void> forwarding) {
    state.change_and_report([](TunnelInfo& info) { ++info.active_connections; });
    const auto outcome = co_await std::move(forwarding);
    state.change_and_report([&](TunnelInfo& info) {
        --info.active_connections;
        // Being cut short by a stop is no fault, and a listener's own failure matters more.
        if (!outcome && info.status == TunnelStatus::active) info.error = outcome.error().chain();
    });
}

}  // namespace

Async<> Forwarder::carry_client(Caller client) const {
    const auto forward = route.kind == TunnelKind::dynamic ? forward_dynamic : forward_local;
    return count_connection(state, forward(*this, std::move(client)));
}

Async<> Forwarder::carry_channel(ssh::ChannelPtr channel) const {
    return count_connection(state, forward_remote(*this, std::move(channel)));
}

}  // namespace tessaron
