/*
 * Opens a connection hop by hop. The route is planned from the stored jump hosts; then each hop in
 * turn gets its byte stream, shakes hands, has its host key checked and logs in, before the next
 * one is reached through it. An attempt owns the hops until the last login succeeds and then hands
 * them to the `Connection`. Waiting prompts belong to the connector instead, so that a separate
 * call can answer them by id while the attempt is suspended.
 */
#include "ssh/connector.h"

#include "base/async.h"
#include "base/text.h"
#include "net/dial.h"
#include "ssh/client_config.h"
#include "ssh/hop.h"
#include "ssh/host_key.h"
#include "ssh/login/sequence.h"
#include "storage/host_store.h"

namespace tessaron::ssh {
namespace {

/// Longer intervals would overflow the clock.
constexpr uint64_t longest_keep_alive_seconds = 365 * 24 * 3600;

/// The hosts to log in to, the target last.
Result<std::deque<HostConfig>> plan_route(const CoreStorage& storage, const HostConfig& target) {
    // Each jump host goes in front of the host that names it: a target T behind B, itself behind
    // A, grows from {T} through {B, T} to {A, B, T}. The loop ends at a host that names no jump
    // host, which is the one to dial.
    std::deque hosts{target};
    while (hosts.front().jump_host_id) {
        HostConfig jump = TRY(get_host_with_secrets(storage, *hosts.front().jump_host_id));
        if (jump.protocol != HostProtocol::ssh) return fail("jump host '{}' must use SSH protocol", jump.name);
        // The target's id is compared too, so a host that names itself fails in the first round.
        // Without this check a cycle would grow the route forever.
        if (std::ranges::count(hosts, jump.id, &HostConfig::id) > 0) {
            return fail("cyclic ProxyJump detected for host {}", jump.name);
        }
        hosts.push_front(std::move(jump));
    }
    return hosts;
}

bool uses_proxy_text(const HostConfig& host) {
    return !is_blank(text_of(host.proxy_url));
}

/// A proxy's address may hold its password, which is not to be kept in the clear beside the session.
std::string proxy_digest(const HostConfig& host) {
    return uses_proxy_text(host) ? fmt::format("{:016x}", std::hash<std::string_view>{}(text_of(host.proxy_url))) : "";
}

bool uses_proxy(const HostConfig& host) {
    return !is_blank(text_of(host.proxy_url));
}

// The jump host is asked about first, because a hop behind one is reached through it and its own
// proxy setting plays no part.
std::string handshake_timeout_text(const HostConfig& host) {
    if (host.jump_host_id) return "SSH handshake timed out via bastion";
    if (uses_proxy(host)) return "SSH handshake timed out via proxy";
    return fmt::format("SSH handshake timed out to {}:{}", host.host, host.port);
}

}  // namespace

/// One call of `connect_ssh`. Whatever it has opened is dropped with it, unless the route was completed.
class Connector::Attempt {
public:
    Attempt(Connector& connector, HostKeyPromptFn ask_trust)
        : connector_(connector), limits_(connector.limits_), ask_trust_(std::move(ask_trust)) {}

    Task<ConnectionPtr> connect(const HostConfig& target) {
        const auto hosts = CO_TRY(plan_route(connector_.storage_, target));
        for (const HostConfig* previous = nullptr; const HostConfig& host : hosts) {
            auto hop = CO_TRY(co_await (previous ? reach_through(*previous, host) : reach(host)));
            // The hop joins the route before its handshake, since `transport()` means the last
            // hop. Until then the last one is still the jump host, which `reach_through` relies
            // on.
            route_.push_back(std::move(hop));
            CO_TRY(co_await run_on(transport().strand(), enter(host)));
            previous = &host;
        }
        co_return std::make_shared<Connection>(std::move(route_), limits_);
    }

private:
    Transport& transport() const { return *route_.back()->transport(); }

    Task<std::unique_ptr<Hop>> reach(const HostConfig& host) {
        auto dialling = uses_proxy(host)
                            ? net::connect_via_proxy(text_of(host.proxy_url), host.host, host.port, limits_.proxy)
                            : net::dial(host.host, host.port, limits_.dial,
                                        fmt::format("connection timed out to {}:{}", host.host, host.port),
                                        fmt::format("failed connecting to {}:{}", host.host, host.port));
        net::SocketStream socket = CO_TRY(co_await std::move(dialling));
        co_return Hop::over_socket(std::move(socket));
    }

    Task<std::unique_ptr<Hop>> reach_through(const HostConfig& jump, const HostConfig& host) {
        // A named closure, because the coroutine reads `host` and `jump` through it after it has
        // been suspended.
        const auto forward = [&]() -> Task<ChannelPtr> {
            co_return with_context(co_await route_.back()->open_direct_tcpip(host.host, host.port, "127.0.0.1", 0),
                                   "bastion {} failed forwarding to {}:{}", jump.host, host.host, host.port);
        };
        const ChannelPtr channel = CO_TRY(co_await with_timeout(
            limits_.jump_forward, forward(), fmt::format("bastion forward timed out to {}:{}", host.host, host.port)));
        co_return Hop::over_channel(channel);
    }

    Task<void> enter(const HostConfig& host) {
        CO_TRY(co_await with_timeout(limits_.handshake, shake_hands(host), handshake_timeout_text(host)));
        const Login login{transport(), host, limits_, connector_.ask_login_.copy(), connector_.auth_prompts_};
        // After a failed login the route is disconnected before the login's own error is returned.
        // A failed handshake returns at once, and its hops end with the attempt.
        if (const Result<void> admitted = co_await authenticate_session(login); !admitted) {
            co_await disconnect_route(route_, "Auth failed", limits_);
            co_return admitted;
        }
        // An interval of 100000000 s, for example, is cut to 31536000 s.
        route_.back()->establish(std::chrono::seconds(std::min(host.keepalive_sec, longest_keep_alive_seconds)),
                                 host.forward_agent);
        co_return ok();
    }

    // The caller's handshake limit spans all of this, the wait for the user's word on a host key
    // included. The key exchange has its own limit inside it, so that a silent server can be
    // reported as such.
    Task<void> shake_hands(const HostConfig& host) {
        CO_TRY(configure_session(transport(), host.legacy_compat));
        const auto exchanged = co_await with_timeout(
            limits_.key_exchange, transport().handshake(),
            fmt::format("{}: no SSH version line and key exchange within {} s", handshake_timeout_text(host),
                        std::chrono::duration_cast<std::chrono::seconds>(limits_.key_exchange).count()));
        // A time-out already names the host or the way to it, so it goes back as it is; other
        // errors get the address added.
        if (!exchanged && exchanged.error().code() == std::errc::timed_out) co_return exchanged;
        CO_TRY(with_context(exchanged, "SSH handshake with {}:{} failed", host.host, host.port));
        co_return co_await verify_server_host_key(transport(), host, connector_.storage_,
                                                  {ask_trust_, connector_.host_key_prompts_, limits_.prompt});
    }

    Connector& connector_;
    const Limits& limits_;
    const HostKeyPromptFn ask_trust_;
    Route route_;
};

Task<ConnectionPtr> Connector::connect_ssh(const HostConfig& host, HostKeyPromptFn ask_trust) {
    // The attempt lives in this coroutine's frame, so the task must be awaited here, not returned.
    // `host` is held by reference and must outlive the task.
    Attempt attempt(*this, std::move(ask_trust));
    co_return co_await attempt.connect(host);
}

void Connector::resolve_host_key_prompt(const std::string& prompt_id, bool trust) {
    host_key_prompts_.resolve(prompt_id, trust);
}

void Connector::resolve_auth_prompt(const std::string& prompt_id, AuthResponses responses) {
    auth_prompts_.resolve(prompt_id, std::move(responses));
}

// A direct host without a proxy gives "ann@box:22//ssh;", and jump hosts come before it in the
// same form. Host names are lowered because their case does not matter; user names are kept. The
// proxy part comes from `std::hash`, so compare routes within one run of the program.
Result<std::string> Connector::route_of(const HostConfig& host) const {
    const auto hosts = TRY(plan_route(storage_, host));
    std::string route;
    for (const HostConfig& hop : hosts) {
        route += fmt::format("{}@{}:{}/{}/{};", hop.username, ascii_lower(hop.host), hop.port, proxy_digest(hop),
                             hop.protocol == HostProtocol::ssh ? "ssh" : "other");
    }
    return route;
}

}  // namespace tessaron::ssh
