#pragma once

#include <array>
#include <cstdint>
#include <optional>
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

/// The socket of a table that holds a connection from `local` to `remote`; a line that cannot be read is taken as a
/// stranger's. None when the table has no such socket.
std::optional<ListeningSocket> connection_in_table(std::string_view table, bool v6_table, const TableAddress& local,
                                                   std::uint16_t local_port, const TableAddress& remote,
                                                   std::uint16_t remote_port);

/// The listening sockets that /proc/net/tcp, or /proc/net/tcp6, lists.
std::vector<ListeningSocket> listening_in_table(std::string_view table, bool v6_table);

/// Who holds the sockets among `sockets` that take a connection to `address` and `port`.
ListenerOwner owner_among(std::span<const ListeningSocket> sockets, const TableAddress& address, std::uint16_t port,
                          std::uint32_t uid);

}  // namespace tessaron::platform::posix
