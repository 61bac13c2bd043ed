#pragma once

#include <vector>

#include <boost/asio/ip/tcp.hpp>

#include "net/socket_stream.h"

namespace tessaron::net {

/// The addresses of a host, at least one. Cancelling does not wait for the system's lookup.
Task<std::vector<asio::ip::tcp::endpoint>> resolve(std::string host, uint16_t port);

/// Connects to the first address of the host that answers. It has no time limit of its own.
Task<SocketStream> dial(std::string host, uint16_t port);

/// `dial`, failing with `timeout_text` after `limit`, and otherwise with `failure_text` over the cause.
Task<SocketStream> dial(std::string host, uint16_t port, Duration limit, std::string timeout_text,
                        std::string failure_text);

/// "host:port", with an IPv6 address in brackets.
std::string authority(std::string_view host, uint16_t port);

}  // namespace tessaron::net
