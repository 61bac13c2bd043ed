#pragma once

#include "base/byte_stream.h"

// The server's side of SOCKS version 5 (RFC 1928): the CONNECT command, without authentication.

namespace tessaron {

struct Socks5Target {
    std::string host;  ///< An address, or a name that is left to the far end to resolve.
    uint16_t port = 0;
};

enum class Socks5Reply : char {
    succeeded = 0,
    host_unreachable = 4,
    connection_refused = 5,
    command_not_supported = 7,
    address_type_not_supported = 8,
};

/// Reads a client's greeting and request, and not a byte more. A request that is refused has been answered; one that
/// is returned awaits `socks5_reply`.
Task<Socks5Target> socks5_accept_handshake(ByteStream& client);

Task<void> socks5_reply(ByteStream& client, Socks5Reply reply);

}  // namespace tessaron
