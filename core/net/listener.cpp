#include "net/listener.h"

#include "net/dial.h"
#include "platform/socket.h"

namespace tessaron::net {

using asio::ip::tcp;

Task<Listener> Listener::bind(std::string host, uint16_t port) {
    const auto endpoints = CO_TRY(co_await resolve(std::move(host), port));
    boost::system::error_code error;
    for (const tcp::endpoint& endpoint : endpoints) {
        tcp::acceptor acceptor(co_await asio::this_coro::executor);
        acceptor.open(endpoint.protocol(), error);
        if (error) continue;
        platform::keep_from_children(acceptor.native_handle());
        // Or the connections that have just been closed would keep the port for a minute.
        acceptor.set_option(tcp::acceptor::reuse_address(true), error);
        acceptor.bind(endpoint, error);
        if (!error) acceptor.listen(tcp::acceptor::max_listen_connections, error);
        if (error) continue;
        const uint16_t bound_port = acceptor.local_endpoint(error).port();
        if (!error) co_return Listener(std::move(acceptor), bound_port);
    }
    co_return fail(error);
}

Task<Listener::Caller> Listener::accept_once() {
    tcp::socket socket(co_await asio::this_coro::executor);
    tcp::endpoint peer;
    CO_TRY(co_await io(acceptor_.async_accept(socket, peer, as_task)));
    co_return Caller{SocketStream(std::move(socket)), peer.address().to_string(), peer.port()};
}

Task<SocketStream> Listener::accept() {
    while (true) {
        if (auto caller = co_await accept_once()) co_return std::move(caller->stream);
        CO_TRY(co_await sleep_for(50ms));
    }
}

}  // namespace tessaron::net
