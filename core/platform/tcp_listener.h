#pragma once

#include <cstdint>
#include <string_view>

#include "platform/io_result.h"

namespace tessaron::platform {

/// Who holds the sockets that would take a TCP connection to an address and port of this machine.
enum class ListenerOwner {
    nobody,        ///< nothing listens there
    calling_user,  ///< every such socket is the calling user's
    other_user,    ///< at least one is another user's, or its owner cannot be told
};

/// `address` is numeric, such as "127.0.0.1" or "::1"; anything else fails with `invalid_argument`. A socket that
/// listens on every address counts too, since it takes such connections as well. The owner is the socket's on Linux,
/// and on Windows that of the process that listens.
IoResult<ListenerOwner> tcp_listener_owner(std::string_view address, std::uint16_t port);

/// Who holds the socket at the far end of a TCP connection that runs on this machine from `local` to `peer` (numeric
/// addresses, as above): the socket that accepted the connection, whatever else listens on that port. `nobody` when
/// no socket of this machine holds it; `other_user` also when its owner cannot be told.
IoResult<ListenerOwner> tcp_peer_owner(std::string_view local_address, std::uint16_t local_port,
                                       std::string_view peer_address, std::uint16_t peer_port);

}  // namespace tessaron::platform
