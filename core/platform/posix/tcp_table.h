#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/tcp_listener.h"

namespace tessaron::platform::posix {

/// An address as the kernel's tables show it: 4 bytes for IPv4, else 16.
struct TableAddress {
    std::array<std::uint8_t, 16> bytes{};
    bool is_v6 = false;
};

/// Folds into `owner` what one of /proc/net/tcp and /proc/net/tcp6 says of the sockets that listen on `port` and take
/// connections to `address`. `v6_table` tells which file `table` is.
ListenerOwner owner_in_table(std::string_view table, bool v6_table, const TableAddress& address, std::uint16_t port,
                             std::uint32_t uid, ListenerOwner owner);

}  // namespace tessaron::platform::posix
