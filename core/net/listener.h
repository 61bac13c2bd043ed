#pragma once

#include <boost/asio/ip/tcp.hpp>

#include "net/socket_stream.h"

namespace tessaron::net {

/// A listening TCP socket, closed when it is dropped.
class Listener {
public:
    struct Caller {
        SocketStream stream;
        std::string address;
        uint16_t port = 0;
    };

    /// Listens on the first address of the host that allows it. With port 0 the system picks one.
    static Task<Listener> bind(std::string host, uint16_t port);

    uint16_t port() const { return port_; }

    Task<Caller> accept_once();
    /// Fails only when cancelled. Other failures, such as a lack of descriptors, pass: it pauses and tries again.
    Task<SocketStream> accept();

private:
    Listener(asio::ip::tcp::acceptor acceptor, uint16_t port) : acceptor_(std::move(acceptor)), port_(port) {}

    asio::ip::tcp::acceptor acceptor_;
    uint16_t port_;
};

}  // namespace tessaron::net
