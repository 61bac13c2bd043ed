/*
 * Opens a Telnet connection and wraps it as a session. The socket is reached first, directly or
 * through a proxy, and then handed to one stream, which serves as the session's only pane and also
 * answers whether the session is alive.
 */
#include "session/telnet_session.h"

#include "base/text.h"
#include "net/dial.h"
#include "net/proxy.h"
#include "terminal/telnet_stream.h"

namespace tessaron {
namespace {

constexpr Duration connect_limit = 15s;

class TelnetSession final : public Session {
public:
    TelnetSession(const HostConfig& host, uint16_t port, net::SocketStream socket)
        : Session(host, fmt::format("telnet://{}:{}", host.host, port), "/"),
          stream_(std::make_shared<TelnetStream>(std::make_unique<net::SocketStream>(std::move(socket)), term_type())) {
    }

    bool is_alive() const override { return !stream_->was_lost(); }

    Task<PaneStreamPtr> open_pane_stream(TerminalSize size) override {
        // The exchange tests and sets in one step, so of two calls at once only one gets the
        // stream. The flag is never cleared.
        if (has_had_pane_.exchange(true))
            co_return fail("Telnet session does not support multiple simultaneous shells");
        co_await stream_->begin(size);
        co_return stream_;
    }

    Async<> close() override { co_return stream_->close(); }

private:
    const std::shared_ptr<TelnetStream> stream_;
    std::atomic<bool> has_had_pane_ = false;
};

Task<net::SocketStream> reach(const HostConfig& host, uint16_t port) {
    // A blank proxy URL counts as none. The proxy branch is not given `connect_limit`, which
    // bounds the direct dial only.
    if (host.proxy_url && !is_blank(host.proxy_url->text())) {
        return net::connect_via_proxy(host.proxy_url->text(), host.host, port);
    }
    const std::string address = net::authority(host.host, port);
    return net::dial(host.host, port, connect_limit, "Telnet connection timed out to " + address,
                     "failed connecting Telnet to " + address);
}

}  // namespace

Task<SessionPtr> open_telnet_session(const HostConfig& host) {
    const uint16_t port = host.port != 0 ? host.port : default_port(HostProtocol::telnet);
    auto socket = CO_TRY(co_await reach(host, port));
    co_return std::make_shared<TelnetSession>(host, port, std::move(socket));
}

}  // namespace tessaron
