#pragma once

#include "base/byte_stream.h"
#include "net/proxy_url.h"

namespace tessaron::net {

/// The client's side of RFC 1928 and 1929, on a stream that is connected to the proxy.
Task<void> socks5_connect(ByteStream& stream, const ProxyConfig& proxy, std::string_view host, uint16_t port);

}  // namespace tessaron::net
