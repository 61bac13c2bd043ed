#include "ssh/connection.h"

#include <random>

#include "base/async.h"
#include "base/log.h"
#include "ssh/hop.h"
#include "ssh/libssh_channel.h"
#include "ssh/log_target.h"

namespace tessaron::ssh {
namespace {

constexpr int free_port_tries = 8;

/// libssh loses the port that a server assigns when other traffic follows the answer, so we choose one ourselves.
uint16_t random_dynamic_port() {
    std::random_device random;
    return std::uniform_int_distribution<uint16_t>(49152, 65535)(random);
}

Task<void> stop_listening(TransportPtr transport, std::string address, uint16_t port) {
    co_return co_await transport->global_request(
        [=](ssh_session session) { return ssh_channel_cancel_forward(session, address.c_str(), port); });
}

Task<void> start_shell(LibsshChannel& channel, const ShellOptions& options, bool forward_agent) {
    CO_TRY(co_await channel.request([&](ssh_channel raw) {
        return ssh_channel_request_pty_size(raw, options.term_type.c_str(), std::max(options.columns, 20U),
                                            std::max(options.rows, 5U));
    }));
    if (forward_agent) {
        const auto asked = co_await channel.request(ssh_channel_request_auth_agent);
        if (!asked) log_warn(log_target, "SSH agent forwarding request rejected/failed: {}", asked.error());
    }
    co_return co_await channel.request(ssh_channel_request_shell);
}

Task<std::shared_ptr<LibsshChannel>> open_session(const Hop& hop, ChannelOptions options) {
    options.is_session = true;
    return LibsshChannel::open(hop.transport(), options, ssh_channel_open_session);
}

/// The same on the connection's server, noting a refusal from a server that stays connected.
Task<std::shared_ptr<LibsshChannel>> open_session(Connection& connection, const Hop& hop, ChannelOptions options) {
    auto channel = co_await open_session(hop, options);
    if (!channel && connection.is_alive() && !channel.error().is_cancelled() &&
        channel.error().code() != std::errc::timed_out) {
        connection.note_refused_channel();
    }
    co_return channel;
}

}  // namespace

Connection::Connection(Route route, Limits limits) : route_(std::move(route)), limits_(limits) {}

Connection::~Connection() = default;

Task<ChannelPtr> Connection::open_shell_channel(ShellOptions options) {
    const Duration limit = limits_.channel_request;
    const ChannelOptions terminal{.error_output = ErrorOutput::merge, .is_terminal = true};
    const auto channel = CO_TRY(
        co_await with_timeout(limit, open_session(*this, target(), terminal), "opening shell channel timed out"));
    CO_TRY(co_await with_timeout(limit, start_shell(*channel, options, target().forwards_agent()),
                                 "starting the remote shell timed out"));
    co_return channel;
}

Task<ChannelPtr> Connection::open_exec_channel(std::string command, std::string_view timeout_text) {
    // libssh would run only what comes before it, which is another command.
    if (command.contains('\0')) co_return fail("remote command cannot contain a NUL character");
    const Duration limit = limits_.channel_request;
    const auto channel = CO_TRY(
        co_await with_timeout(limit, open_session(*this, target(), {ErrorOutput::keep}), std::string(timeout_text)));
    const auto exec = [&](ssh_channel raw) { return ssh_channel_request_exec(raw, command.c_str()); };
    CO_TRY(co_await with_timeout(limit, channel->request(exec), "starting the remote command timed out"));
    co_return channel;
}

Task<ChannelPtr> Connection::open_subsystem(std::string name, uint32_t window) {
    const auto channel = CO_TRY(co_await open_session(*this, target(), {.window = window}));
    CO_TRY(
        co_await channel->request([&](ssh_channel raw) { return ssh_channel_request_subsystem(raw, name.c_str()); }));
    co_return channel;
}

Task<ChannelPtr> Connection::open_direct_tcpip(std::string host, uint16_t port, std::string origin_host,
                                               uint16_t origin_port) {
    return target().open_direct_tcpip(std::move(host), port, std::move(origin_host), origin_port);
}

Task<uint16_t> Connection::request_remote_forward(std::string address, uint16_t port, ForwardHandler handler) {
    for (int tries_left = port == 0 ? free_port_tries : 1;;) {
        const uint16_t candidate = port == 0 ? random_dynamic_port() : port;
        const Result<void> listening = co_await listen(address, candidate, handler);
        if (listening) co_return candidate;
        if (--tries_left == 0 || listening.error().is_cancelled()) co_return fail(listening.error());
    }
}

Task<void> Connection::listen(std::string address, uint16_t port, ForwardHandler handler) {
    // Registered first, since a connection may arrive right behind the answer.
    if (!target().forwards().add({address, port}, std::move(handler))) {
        co_return fail(
            CoreError(fmt::format("remote endpoint {}:{} is already forwarded on this session", address, port),
                      std::make_error_code(std::errc::address_in_use)));
    }
    const TransportPtr transport = target().transport();
    const Result<void> listening = co_await transport->global_request(
        [=](ssh_session session) { return ssh_channel_listen_forward(session, address.c_str(), port, nullptr); });
    if (listening) co_return ok();
    target().forwards().remove({address, port});
    if (listening.error().is_cancelled()) {  // the server may still grant it
        spawn([=]() -> Async<> { std::ignore = co_await stop_listening(transport, address, port); });
    }
    co_return listening;
}

Task<void> Connection::cancel_remote_forward(std::string address, uint16_t port) {
    target().forwards().remove({address, port});
    return stop_listening(target().transport(), std::move(address), port);
}

Strand Connection::strand() const {
    return target().transport()->strand();
}

bool Connection::is_alive() const {
    return !target().transport()->has_ended();
}

std::optional<CoreError> Connection::end_reason() const {
    const Transport& transport = *target().transport();
    return transport.has_ended() ? std::optional(transport.end_reason()) : std::nullopt;
}

Task<void> Connection::wait_ended() const {
    // Holds the transport alone, so that waiting does not keep the connection open.
    return
        [](TransportPtr transport) -> Task<void> { co_return co_await transport->wait_ended(); }(target().transport());
}

Async<> Connection::disconnect() {
    const auto leave = [this]() -> Task<void> {
        for (const auto& [address, port] : target().forwards().clear()) {
            const auto cancelled =
                co_await with_timeout(limits_.disconnect, stop_listening(target().transport(), address, port));
            if (!cancelled && cancelled.error().code() == std::errc::timed_out) break;  // the others queue behind it
        }
        co_await disconnect_route(route_, "Disconnected by user", limits_);
        co_return ok();
    };
    std::ignore = co_await shielded(leave());
}

}  // namespace tessaron::ssh
