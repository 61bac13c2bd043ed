#pragma once

#include "net/socket_stream.h"

namespace tessaron::net {

struct ProxyLimits {
    Duration connect = 15s;
    Duration socks5_exchange = 20s;
    Duration http_request = 10s;
    Duration http_reply = 15s;
};

/// A stream to the target through the HTTP CONNECT or SOCKS5 proxy that `url` names. The proxy resolves the target's
/// name, and no byte that the target sent has been read.
Task<SocketStream> connect_via_proxy(std::string_view url, std::string_view host, uint16_t port,
                                     ProxyLimits limits = {});

}  // namespace tessaron::net
