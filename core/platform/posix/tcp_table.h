#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/tcp_listener.h"

namespace tessaron::platform::posix {

/// An address in network order: 4 bytes for IPv4, else 16.
struct TableAddress {
    std::array<std::uint8_t, 16> bytes{};
    bool is_v6 = false;
};

struct ListeningSocket {
    TableAddress address;
    std::uint16_t port = 0;
    std::uint32_t uid = 0;
    bool readable = true;  ///< A line that cannot be read might be a stranger's, on any address.
};

/// The listening sockets that /proc/net/tcp, or /proc/net/tcp6, lists.
std::vector<ListeningSocket> listening_in_table(std::string_view table, bool v6_table);

/// Who holds the sockets among `sockets` that take a connection to `address` and `port`.
ListenerOwner owner_among(std::span<const ListeningSocket> sockets, const TableAddress& address, std::uint16_t port,
                          std::uint32_t uid);

}  // namespace tessaron::platform::posix
