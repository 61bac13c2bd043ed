#include "ssh/hop.h"

#include <ranges>

#include <libssh/server.h>

#include "base/async.h"
#include "base/clock.h"
#include "platform/socket.h"
#include "platform/ssh_agent.h"
#include "ssh/keep_alive.h"
#include "ssh/libssh_channel.h"

namespace tessaron::ssh {
namespace {

/// A server cannot make us hold more connections to the agent than this.
constexpr size_t most_agent_channels = 64;

Task<void> connect_agent(ChannelPtr channel) {
    platform::Stream agent = CO_TRY(co_await blocking(platform::connect_agent_stream));
    net::SocketStream socket = CO_TRY(net::SocketStream::adopt(platform::Handle(agent.release())));
    co_return co_await net::join_streams(*channel, socket);
}

/// One direction of a carrier. When it fails, the other may still hold a disconnect message.
Task<void> carry(ByteStream& from, net::DuplexStream& to) {
    if (!co_await net::copy_stream(from, to)) std::ignore = co_await to.send_eof();
    co_return ok();
}

/// Decides who serves a channel that the server opens.
struct IncomingChannels {
    std::shared_ptr<RemoteForwardRegistry> forwards;
    bool forward_agent;
    JobSet agent_relays;

    ForwardHandler handler_for(ssh_message request) {
        const int kind = ssh_message_subtype(request);
        if (kind == SSH_CHANNEL_FORWARDED_TCPIP) {
            const int port = ssh_message_channel_request_open_destination_port(request);
            return forwards->find({ssh_message_channel_request_open_destination(request), port});
        }
        if (kind != SSH_CHANNEL_AUTH_AGENT || !forward_agent || agent_relays.size() >= most_agent_channels) return {};
        return [this](ChannelPtr channel) {
            agent_relays.spawn([channel]() -> Async<> { std::ignore = co_await connect_agent(channel); });
        };
    }
};

}  // namespace

Result<std::unique_ptr<Hop>> Hop::over_socket(net::SocketStream socket) {
    return std::make_unique<Hop>(TRY(Transport::create(std::move(socket))));
}

Result<std::unique_ptr<Hop>> Hop::over_channel(ChannelPtr channel) {
    // libssh speaks only to sockets.
    auto ends = TRY(platform::socket_pair());
    auto hop = TRY(over_socket(TRY(net::SocketStream::adopt(std::move(ends.first)))));
    auto socket = TRY(net::SocketStream::adopt(std::move(ends.second)));
    hop->carrier_ = spawn([channel, socket = std::move(socket)] mutable -> Async<> {
        std::ignore = co_await when_both(carry(*channel, socket), carry(socket, *channel));
        // Only then has the jump host passed our last bytes on, which it would drop if we left it now.
        std::ignore = co_await channel->wait_closed();
    });
    return hop;
}

void Hop::establish(Duration keep_alive, bool forward_agent) {
    forwards_agent_ = forward_agent;
    // The transport drops its acceptor when it ends.
    transport_->establish([transport = transport_, incoming = IncomingChannels{forwards_, forward_agent}](
                              ssh_session session, ssh_message request) mutable {
        const ForwardHandler handler = incoming.handler_for(request);
        const ChannelPtr channel = handler ? LibsshChannel::accept(transport, session, request) : nullptr;
        if (channel) handler(channel);
        return channel != nullptr;
    });
    if (keep_alive > 0s) start_keep_alive(transport_, keep_alive);
}

Task<ChannelPtr> Hop::open_direct_tcpip(std::string host, uint16_t port, std::string origin_host,
                                        uint16_t origin_port) {
    if (host.contains('\0')) co_return fail("invalid target host");
    co_return co_await LibsshChannel::open(transport_, {}, [=](ssh_channel channel) {
        return ssh_channel_open_forward(channel, host.c_str(), port, origin_host.c_str(), origin_port);
    });
}

Async<> Hop::disconnect(std::string description, Duration limit) {
    const Stopwatch watch;
    co_await transport_->disconnect(std::move(description), limit);
    std::ignore = co_await with_timeout(limit - watch.elapsed(), carrier_.wait());
}

Async<> disconnect_route(const Route& route, std::string description, const Limits& limits) {
    for (const auto& hop : route | std::views::reverse) {
        co_await hop->disconnect(description, hop == route.back() ? limits.disconnect : limits.jump_disconnect);
    }
}

}  // namespace tessaron::ssh
