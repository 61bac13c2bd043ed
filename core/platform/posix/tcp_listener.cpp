/*
 * Tells whether the owner of a TCP listener, or of the far end of a local connection, is the
 * calling user, another user or nobody. Both public functions parse addresses into bytes and ask
 * the kernel over a netlink socket; when that fails they read the tables under /proc/net. Between
 * the functions, addresses stay in network order and ports in host order. Sockets are matched
 * across families, since an IPv6 socket can serve IPv4 under mapped addresses. An entry marked
 * unreadable counts as another user's.
 */
#include "platform/tcp_listener.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "platform/file.h"
#include "platform/handle.h"
#include "platform/posix/system_call.h"
#include "platform/posix/tcp_table.h"

namespace tessaron::platform {
namespace posix {
namespace {

constexpr std::string_view listening_state = "0A";

// Eight digits fill 32 bits exactly, so the shift loses none. "1F90" grows through 1, 0x1F and
// 0x1F9 to 0x1F90, which is 8080.
std::optional<std::uint32_t> hex_number(std::string_view digits) {
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (const char digit : digits) {
        const int nibble = digit >= '0' && digit <= '9'   ? digit - '0'
                           : digit >= 'A' && digit <= 'F' ? digit - 'A' + 10
                           : digit >= 'a' && digit <= 'f' ? digit - 'a' + 10
                                                          : -1;
        if (nibble < 0) return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(nibble);
    }
    return value;
}

// Ten digits cannot overflow the 64-bit sum, so the range is checked once at the end: 4294967295
// passes and 4294967296 is refused.
std::optional<std::uint32_t> decimal_number(std::string_view digits) {
    if (digits.empty() || digits.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    if (value > 0xFFFF'FFFF) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

/// The kernel prints an address as 32-bit words of memory, each read in the machine's byte order, in hex.
std::optional<TableAddress> table_address(std::string_view hex, bool v6) {
    const std::size_t words = v6 ? 4 : 1;
    if (hex.size() != 8 * words) return std::nullopt;
    TableAddress address{.is_v6 = v6};
    for (std::size_t word = 0; word < words; ++word) {
        const auto value = hex_number(hex.substr(8 * word, 8));
        if (!value) return std::nullopt;
        // Copying the number back into memory restores the address in network order. On a
        // little-endian machine "0100007F" is stored as the bytes 7F 00 00 01, which is 127.0.0.1.
        std::memcpy(address.bytes.data() + 4 * word, &*value, 4);
    }
    return address;
}

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> found;
    while (true) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos) return found;
        line.remove_prefix(start);
        // The last word may have no blank after it; the search then gives npos, which min turns
        // into the rest of the line.
        const std::size_t end = std::min(line.find_first_of(" \t"), line.size());
        found.push_back(line.substr(0, end));
        line.remove_prefix(end);
    }
}

// All bytes are looked at, for IPv4 too, so the ones that IPv4 leaves unused have to be zero.
bool is_any(const TableAddress& address) {
    return std::all_of(address.bytes.begin(), address.bytes.end(), [](std::uint8_t byte) { return byte == 0; });
}

bool same_address(const TableAddress& one, const TableAddress& other) {
    return one.is_v6 == other.is_v6 && std::memcmp(one.bytes.data(), other.bytes.data(), one.is_v6 ? 16 : 4) == 0;
}

bool takes(const ListeningSocket& socket, const TableAddress& address, std::uint16_t port) {
    if (socket.port != port) return false;
    if (!socket.address.is_v6)
        return !address.is_v6 && (is_any(socket.address) || same_address(socket.address, address));
    // A socket on "::" takes IPv4 too unless it was made for IPv6 alone, which neither table shows.
    if (is_any(socket.address)) return true;
    if (address.is_v6) return same_address(socket.address, address);
    TableAddress mapped{.is_v6 = true};
    mapped.bytes[10] = mapped.bytes[11] = 0xFF;
    std::memcpy(mapped.bytes.data() + 12, address.bytes.data(), 4);
    return same_address(socket.address, mapped);
}

/// The listening TCP sockets of one family, from the kernel's socket monitoring interface. Fails where that is shut
/// to the program.
/// Sends a request about TCP sockets to the kernel's socket monitoring interface, and gives the channel on which the
/// answer comes.
IoResult<Handle> ask_socket_monitor(const inet_diag_req_v2& request, std::uint16_t flags) {
    Handle channel(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (!channel) return last_error();
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = flags;
    message.request = request;
    // Set here for both callers, which leave the protocol out of their requests.
    message.request.sdiag_protocol = IPPROTO_TCP;
    sockaddr_nl kernel{.nl_family = AF_NETLINK};
    if (::sendto(channel.get(), &message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&kernel),
                 sizeof kernel) < 0) {
        return last_error();
    }
    return channel;
}

// Asks for a dump of the listening sockets of one family. The answer may span several datagrams
// with several messages each, and only NLMSG_DONE returns the list, so a dump that ends in another
// way is a failure and not a shorter list.
IoResult<std::vector<ListeningSocket>> ask_kernel(std::uint8_t family) {
    // idiag_states is a set of bits, one for each state by number; this one asks for listeners
    // alone.
    const auto channel =
        ask_socket_monitor({.sdiag_family = family, .idiag_states = 1U << TCP_LISTEN}, NLM_F_REQUEST | NLM_F_DUMP);
    if (!channel) return std::unexpected(channel.error());
    std::vector<ListeningSocket> found;
    std::array<char, 32 << 10> buffer{};
    while (true) {
        const ssize_t size = uninterrupted([&] { return ::recv(channel->get(), buffer.data(), buffer.size(), 0); });
        if (size < 0) return last_error();
        if (size == 0) return io_failure(std::errc::protocol_error);
        const auto received = static_cast<std::size_t>(size);
        for (std::size_t offset = 0; offset + sizeof(nlmsghdr) <= received;) {
            nlmsghdr header{};
            // Copied out, as the buffer promises no alignment for the kernel's structures.
            std::memcpy(&header, buffer.data() + offset, sizeof header);
            // Both bounds matter: a length below the header's, such as 0, would keep the loop on
            // the spot, and one beyond the received bytes would lead the copy below past them.
            if (header.nlmsg_len < sizeof header || offset + header.nlmsg_len > received) {
                return io_failure(std::errc::protocol_error);
            }
            if (header.nlmsg_type == NLMSG_DONE) return found;
            if (header.nlmsg_type == NLMSG_ERROR) return io_failure(std::errc::protocol_error);
            if (header.nlmsg_type == SOCK_DIAG_BY_FAMILY && header.nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
                inet_diag_msg record{};
                std::memcpy(&record, buffer.data() + offset + NLMSG_HDRLEN, sizeof record);
                // The kernel gives the port in network order and the address as raw bytes, so only
                // the port is converted.
                ListeningSocket socket{.address = {.is_v6 = record.idiag_family == AF_INET6},
                                       .port = ntohs(record.id.idiag_sport),
                                       .uid = record.idiag_uid};
                std::memcpy(socket.address.bytes.data(), record.id.idiag_src, socket.address.is_v6 ? 16 : 4);
                found.push_back(socket);
            }
            // Messages start at multiples of four: one of 90 bytes is followed at offset 92.
            offset += NLMSG_ALIGN(header.nlmsg_len);
        }
    }
}

/// The uid of the socket whose own end is `local` and whose far end is `remote`, both IPv4 or both IPv6, from the
/// kernel's socket monitoring interface, which finds it by its four parts. None when there is no such socket.
IoResult<std::optional<std::uint32_t>> ask_kernel_for(const TableAddress& local, std::uint16_t local_port,
                                                      const TableAddress& remote, std::uint16_t remote_port) {
    // Without the dump flag the kernel looks up a single socket and sends one reply. All state
    // bits are set, so no state is left out.
    inet_diag_req_v2 request{.sdiag_family = static_cast<std::uint8_t>(local.is_v6 ? AF_INET6 : AF_INET),
                             .idiag_states = ~0U};
    request.id.idiag_sport = htons(local_port);
    request.id.idiag_dport = htons(remote_port);
    std::memcpy(request.id.idiag_src, local.bytes.data(), local.is_v6 ? 16 : 4);
    std::memcpy(request.id.idiag_dst, remote.bytes.data(), remote.is_v6 ? 16 : 4);
    // Without this the kernel would compare the cookie with the socket's own and refuse the match.
    request.id.idiag_cookie[0] = request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    const auto channel = ask_socket_monitor(request, NLM_F_REQUEST);
    if (!channel) return std::unexpected(channel.error());
    std::array<char, 8 << 10> buffer{};
    const ssize_t size = uninterrupted([&] { return ::recv(channel->get(), buffer.data(), buffer.size(), 0); });
    if (size < 0) return last_error();
    const auto received = static_cast<std::size_t>(size);
    if (received < sizeof(nlmsghdr)) return io_failure(std::errc::protocol_error);
    nlmsghdr header{};
    std::memcpy(&header, buffer.data(), sizeof header);
    if (header.nlmsg_len < sizeof header || header.nlmsg_len > received) return io_failure(std::errc::protocol_error);
    // The kernel reports a negative errno here. ENOENT is an answer, no such socket, and comes
    // back as success with no uid; other errors are failures, on which tcp_peer_owner turns to the
    // tables.
    if (header.nlmsg_type == NLMSG_ERROR && header.nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr))) {
        nlmsgerr error{};
        std::memcpy(&error, buffer.data() + NLMSG_HDRLEN, sizeof error);
        if (error.error == -ENOENT) return std::optional<std::uint32_t>();
        return std::unexpected(std::error_code(-error.error, std::generic_category()));
    }
    if (header.nlmsg_type != SOCK_DIAG_BY_FAMILY || header.nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) {
        return io_failure(std::errc::protocol_error);
    }
    inet_diag_msg record{};
    std::memcpy(&record, buffer.data() + NLMSG_HDRLEN, sizeof record);
    // Where no connection matches, the kernel may offer the listener that would take one.
    if (record.idiag_state == TCP_LISTEN) return std::optional<std::uint32_t>();
    return std::optional<std::uint32_t>(record.idiag_uid);
}

IoResult<std::vector<ListeningSocket>> read_table(bool v6) {
    auto table = read_file(v6 ? "/proc/net/tcp6" : "/proc/net/tcp");
    // Without IPv6 there is no such table, and nothing listens there.
    if (!table && v6 && table.error() == std::errc::no_such_file_or_directory) return std::vector<ListeningSocket>();
    if (!table) return std::unexpected(table.error());
    return listening_in_table(*table, v6);
}

}  // namespace

// Searches one table for the socket with exactly these two ends. Gives nothing when no line fits,
// and a record with readable unset at the first full line it cannot parse, since that line might
// be the one sought.
std::optional<ListeningSocket> connection_in_table(std::string_view table, bool v6_table, const TableAddress& local,
                                                   std::uint16_t local_port, const TableAddress& remote,
                                                   std::uint16_t remote_port) {
    // An IPv6 table lists IPv4 connections of IPv6 sockets under mapped addresses.
    const auto as_listed = [&](const TableAddress& address) {
        if (address.is_v6 || !v6_table) return address;
        TableAddress mapped{.is_v6 = true};
        mapped.bytes[10] = mapped.bytes[11] = 0xFF;
        std::memcpy(mapped.bytes.data() + 12, address.bytes.data(), 4);
        return mapped;
    };
    // An IPv4 table cannot hold an IPv6 end. Testing the local one is enough as long as callers
    // pass both ends in one family.
    if (local.is_v6 && !v6_table) return std::nullopt;
    const TableAddress wanted_local = as_listed(local);
    const TableAddress wanted_remote = as_listed(remote);
    const auto split = [&](std::string_view field) -> std::optional<std::pair<TableAddress, std::uint32_t>> {
        const std::size_t colon = field.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        const auto address = table_address(field.substr(0, colon), v6_table);
        const auto port = hex_number(field.substr(colon + 1));
        if (!address || !port || *port > 0xFFFF) return std::nullopt;
        return std::pair(*address, *port);
    };
    while (!table.empty()) {
        const std::size_t end = std::min(table.find('\n'), table.size());
        const std::vector<std::string_view> fields = words(table.substr(0, end));
        // The last line may lack its newline, and end + 1 would then lie past the table.
        table.remove_prefix(std::min(end + 1, table.size()));
        if (fields.size() < 8 || fields[0] == "sl") continue;
        const auto own = split(fields[1]);
        const auto far = split(fields[2]);
        const auto uid = decimal_number(fields[7]);
        if (!own || !far || !uid) return ListeningSocket{.readable = false};
        // A listener is no connection, so its uid must not pass for that of the far end.
        if (fields[3] == listening_state || own->second != local_port || far->second != remote_port) continue;
        if (!same_address(own->first, wanted_local) || !same_address(far->first, wanted_remote)) continue;
        return ListeningSocket{own->first, local_port, *uid};
    }
    return std::nullopt;
}

// The heading needs no test of its own here: its fourth word is "st", not the listening state.
std::vector<ListeningSocket> listening_in_table(std::string_view table, bool v6_table) {
    std::vector<ListeningSocket> found;
    while (!table.empty()) {
        const std::size_t end = std::min(table.find('\n'), table.size());
        const std::vector<std::string_view> fields = words(table.substr(0, end));
        table.remove_prefix(std::min(end + 1, table.size()));
        // sl, local address, remote address, state, queues, timer, retransmits, uid, ...
        if (fields.size() < 8 || fields[3] != listening_state) continue;
        const std::size_t colon = fields[1].find(':');
        if (colon == std::string_view::npos) continue;
        const auto address = table_address(fields[1].substr(0, colon), v6_table);
        const auto port = hex_number(fields[1].substr(colon + 1));
        const auto uid = decimal_number(fields[7]);
        if (!address || !port || *port > 0xFFFF || !uid) {
            // Kept as unreadable instead of being dropped: owner_among then answers other_user,
            // where a dropped listener could make the answer nobody or calling_user.
            found.push_back({.readable = false});
            continue;
        }
        found.push_back({*address, static_cast<std::uint16_t>(*port), *uid});
    }
    return found;
}

ListenerOwner owner_among(std::span<const ListeningSocket> sockets, const TableAddress& address, std::uint16_t port,
                          std::uint32_t uid) {
    ListenerOwner owner = ListenerOwner::nobody;
    for (const ListeningSocket& socket : sockets) {
        if (!socket.readable) return ListenerOwner::other_user;
        if (!takes(socket, address, port)) continue;
        if (socket.uid != uid) return ListenerOwner::other_user;
        owner = ListenerOwner::calling_user;
    }
    return owner;
}

}  // namespace posix

IoResult<ListenerOwner> tcp_listener_owner(std::string_view address, std::uint16_t port) {
    posix::TableAddress parsed;
    // inet_pton wants a terminated string, which a view does not promise.
    const std::string text(address);
    if (::inet_pton(AF_INET, text.c_str(), parsed.bytes.data()) != 1) {
        if (::inet_pton(AF_INET6, text.c_str(), parsed.bytes.data()) != 1) {
            return io_failure(std::errc::invalid_argument);
        }
        parsed.is_v6 = true;
    }
    std::vector<posix::ListeningSocket> sockets;
    // Both families are asked whatever the address is, because an IPv6 socket may take IPv4
    // connections.
    for (const bool v6 : {false, true}) {
        // The tables of /proc list every connection too, and take far longer where there are many.
        auto listening = posix::ask_kernel(v6 ? AF_INET6 : AF_INET);
        if (!listening) listening = posix::read_table(v6);
        if (!listening) return std::unexpected(listening.error());
        sockets.insert(sockets.end(), listening->begin(), listening->end());
    }
    return posix::owner_among(sockets, parsed, port, ::geteuid());
}

// Finds the user behind the peer's end of a connection. That end is listed only if it is on this
// machine too; otherwise the answer is nobody.
IoResult<ListenerOwner> tcp_peer_owner(std::string_view local_address, std::uint16_t local_port,
                                       std::string_view peer_address, std::uint16_t peer_port) {
    const auto parse = [](std::string_view address) -> std::optional<posix::TableAddress> {
        posix::TableAddress parsed;
        const std::string text(address);
        if (::inet_pton(AF_INET, text.c_str(), parsed.bytes.data()) == 1) return parsed;
        if (::inet_pton(AF_INET6, text.c_str(), parsed.bytes.data()) != 1) return std::nullopt;
        parsed.is_v6 = true;
        return parsed;
    };
    const auto local = parse(local_address);
    const auto peer = parse(peer_address);
    if (!local || !peer || local->is_v6 != peer->is_v6) return io_failure(std::errc::invalid_argument);
    const auto judged = [](std::optional<std::uint32_t> uid) {
        if (!uid) return ListenerOwner::nobody;
        return *uid == ::geteuid() ? ListenerOwner::calling_user : ListenerOwner::other_user;
    };
    // The socket at the far end has the peer's address as its own.
    if (const auto asked = posix::ask_kernel_for(*peer, peer_port, *local, local_port)) return judged(*asked);
    // Reached only when the kernel's interface failed: its finding no socket is already an answer.
    // The IPv4 table comes first, and an IPv4 connection missing there may still be in the IPv6
    // table under mapped addresses.
    for (const bool v6 : {false, true}) {
        auto table = read_file(v6 ? "/proc/net/tcp6" : "/proc/net/tcp");
        if (!table && v6 && table.error() == std::errc::no_such_file_or_directory) continue;
        if (!table) return std::unexpected(table.error());
        const auto found = posix::connection_in_table(*table, v6, *peer, peer_port, *local, local_port);
        if (found && !found->readable) return ListenerOwner::other_user;
        if (found) return judged(found->uid);
    }
    return ListenerOwner::nobody;
}

}  // namespace tessaron::platform
