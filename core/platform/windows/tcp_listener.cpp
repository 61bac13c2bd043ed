// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
// clang-format on

#include "platform/tcp_listener.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/windows/win32.h"

namespace tessaron::platform {

using namespace windows;

namespace {

struct UserSid {
    TOKEN_USER user;
    BYTE sid[SECURITY_MAX_SID_SIZE];
};

IoResult<UserSid> user_of(HANDLE token) {
    UserSid found{};
    DWORD size = 0;
    if (!::GetTokenInformation(token, TokenUser, &found, sizeof found, &size)) return last_error();
    return found;
}

IoResult<UserSid> calling_user() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return last_error();
    const Handle owned_token(token);
    return user_of(token);
}

/// A process that cannot be asked, such as one of another user or of the system, counts as another user's.
bool runs_as(DWORD process_id, const UserSid& user) {
    // Answered without opening anything, so this program's own sockets count as the user's even if
    // its process could not be queried.
    if (process_id == ::GetCurrentProcessId()) return true;
    const Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
    if (!process) return false;
    HANDLE token = nullptr;
    if (!::OpenProcessToken(process.get(), TOKEN_QUERY, &token)) return false;
    const Handle owned_token(token);
    const auto owner = user_of(token);
    return owner && ::EqualSid(owner->user.User.Sid, user.user.User.Sid);
}

/// The sockets of one address family that `kind` names, with the processes that own them.
IoResult<std::vector<std::byte>> tcp_table(ULONG family, TCP_TABLE_CLASS kind) {
    std::vector<std::byte> table(16 << 10);
    while (true) {
        // `size` goes in as the room and comes back as the need: with 40 KiB needed, the next try
        // has 44 KiB, and this repeats for as long as the table outgrows it. The vector returned
        // may be longer than the rows in it, so readers must go by `dwNumEntries` at its start.
        auto size = static_cast<DWORD>(table.size());
        const DWORD result = ::GetExtendedTcpTable(table.data(), &size, FALSE, family, kind, 0);
        if (result == NO_ERROR) return table;
        if (result != ERROR_INSUFFICIENT_BUFFER) return failure(result);
        // Sockets may have been opened since the size was given.
        table.resize(size + (4 << 10));
    }
}

/// The listening sockets of one address family, with the processes that own them.
IoResult<std::vector<std::byte>> listeners(ULONG family) {
    return tcp_table(family, TCP_TABLE_OWNER_PID_LISTENER);
}

using Address = std::array<std::uint8_t, 16>;

// `other_user` is final and outweighs the rest: rows of the caller, a stranger and the caller
// again give `other_user`, in whatever order they come. Only a port whose matching listeners all
// run as the caller ends as `calling_user`, and no match leaves `nobody`.
void fold(ListenerOwner& owner, DWORD process_id, const UserSid& user) {
    if (owner == ListenerOwner::other_user) return;
    owner = runs_as(process_id, user) ? ListenerOwner::calling_user : ListenerOwner::other_user;
}

}  // namespace

// Says who could receive a connection to the address and port, by folding in every listener that
// matches: those on the address itself and those on the wildcard. The address must be numeric; a
// host name gives `invalid_argument`. An IPv4 address is looked up in both tables, an IPv6 one in
// its own alone. A table that cannot be read fails the whole call, as a listener in it would go
// unseen.
IoResult<ListenerOwner> tcp_listener_owner(std::string_view address, std::uint16_t port) {
    const std::string text(address);
    Address wanted{};
    bool is_v6 = false;
    if (::inet_pton(AF_INET, text.c_str(), wanted.data()) != 1) {
        if (::inet_pton(AF_INET6, text.c_str(), wanted.data()) != 1) {
            return std::unexpected(std::make_error_code(std::errc::invalid_argument));
        }
        is_v6 = true;
    }
    const auto user_found = calling_user();
    if (!user_found) return std::unexpected(user_found.error());
    const UserSid& user = *user_found;
    const Address any{};
    // An IPv6 socket on "::" takes IPv4 too, unless it was made for IPv6 alone, which the table does not show.
    Address mapped{};
    mapped[10] = mapped[11] = 0xFF;
    std::memcpy(mapped.data() + 12, wanted.data(), 4);

    ListenerOwner owner = ListenerOwner::nobody;
    if (!is_v6) {
        const auto table = listeners(AF_INET);
        if (!table) return std::unexpected(table.error());
        const auto& rows = *reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(table->data());
        std::uint32_t own_address = 0;
        // `inet_pton` and the table both keep network byte order, so the four bytes are compared
        // as they lie.
        std::memcpy(&own_address, wanted.data(), 4);
        for (DWORD at = 0; at < rows.dwNumEntries; ++at) {
            const MIB_TCPROW_OWNER_PID& row = rows.table[at];
            // The port sits in network byte order in the low 16 bits: 22 is stored as 0x1600,
            // which `ntohs` turns back.
            if (::ntohs(static_cast<u_short>(row.dwLocalPort)) != port) continue;
            if (row.dwLocalAddr != own_address && row.dwLocalAddr != 0) continue;
            fold(owner, row.dwOwningPid, user);
        }
    }
    const auto table = listeners(AF_INET6);
    if (!table) return std::unexpected(table.error());
    const auto& rows = *reinterpret_cast<const MIB_TCP6TABLE_OWNER_PID*>(table->data());
    for (DWORD at = 0; at < rows.dwNumEntries; ++at) {
        const MIB_TCP6ROW_OWNER_PID& row = rows.table[at];
        if (::ntohs(static_cast<u_short>(row.dwLocalPort)) != port) continue;
        const bool takes = std::memcmp(row.ucLocalAddr, any.data(), 16) == 0 ||
                           std::memcmp(row.ucLocalAddr, (is_v6 ? wanted : mapped).data(), 16) == 0;
        if (takes) fold(owner, row.dwOwningPid, user);
    }
    return owner;
}

IoResult<ListenerOwner> tcp_peer_owner(std::string_view local_address, std::uint16_t local_port,
                                       std::string_view peer_address, std::uint16_t peer_port) {
    Address local{};
    Address peer{};
    bool is_v6 = false;
    const std::string local_text(local_address);
    const std::string peer_text(peer_address);
    // Both ends must be of one family: an IPv4 address paired with an IPv6 one is refused.
    if (::inet_pton(AF_INET, local_text.c_str(), local.data()) == 1) {
        if (::inet_pton(AF_INET, peer_text.c_str(), peer.data()) != 1) {
            return std::unexpected(std::make_error_code(std::errc::invalid_argument));
        }
    } else if (::inet_pton(AF_INET6, local_text.c_str(), local.data()) == 1 &&
               ::inet_pton(AF_INET6, peer_text.c_str(), peer.data()) == 1) {
        is_v6 = true;
    } else {
        return std::unexpected(std::make_error_code(std::errc::invalid_argument));
    }
    const auto user_found = calling_user();
    if (!user_found) return std::unexpected(user_found.error());
    // The socket at the far end has the peer's address as its own, and this end's as its remote one.
    if (!is_v6) {
        // This table leaves out listening sockets, which have no remote end to match.
        const auto table = tcp_table(AF_INET, TCP_TABLE_OWNER_PID_CONNECTIONS);
        if (!table) return std::unexpected(table.error());
        const auto& rows = *reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(table->data());
        std::uint32_t own = 0;
        std::uint32_t far = 0;
        std::memcpy(&own, local.data(), 4);
        std::memcpy(&far, peer.data(), 4);
        for (DWORD at = 0; at < rows.dwNumEntries; ++at) {
            const MIB_TCPROW_OWNER_PID& row = rows.table[at];
            if (row.dwLocalAddr != far || ::ntohs(static_cast<u_short>(row.dwLocalPort)) != peer_port) continue;
            if (row.dwRemoteAddr != own || ::ntohs(static_cast<u_short>(row.dwRemotePort)) != local_port) continue;
            return runs_as(row.dwOwningPid, *user_found) ? ListenerOwner::calling_user : ListenerOwner::other_user;
        }
    }
    // An IPv6 socket lists an IPv4 connection under mapped addresses.
    const auto as_listed = [&](const Address& address) {
        if (is_v6) return address;
        Address mapped{};
        mapped[10] = mapped[11] = 0xFF;
        std::memcpy(mapped.data() + 12, address.data(), 4);
        return mapped;
    };
    // Reached for IPv4 too when its own table has no match, since the far socket may be an IPv6
    // one.
    const Address own = as_listed(local);
    const Address far = as_listed(peer);
    const auto table = tcp_table(AF_INET6, TCP_TABLE_OWNER_PID_CONNECTIONS);
    if (!table) return std::unexpected(table.error());
    const auto& rows = *reinterpret_cast<const MIB_TCP6TABLE_OWNER_PID*>(table->data());
    for (DWORD at = 0; at < rows.dwNumEntries; ++at) {
        const MIB_TCP6ROW_OWNER_PID& row = rows.table[at];
        if (std::memcmp(row.ucLocalAddr, far.data(), 16) != 0 ||
            ::ntohs(static_cast<u_short>(row.dwLocalPort)) != peer_port) {
            continue;
        }
        if (std::memcmp(row.ucRemoteAddr, own.data(), 16) != 0 ||
            ::ntohs(static_cast<u_short>(row.dwRemotePort)) != local_port) {
            continue;
        }
        return runs_as(row.dwOwningPid, *user_found) ? ListenerOwner::calling_user : ListenerOwner::other_user;
    }
    return ListenerOwner::nobody;
}

}  // namespace tessaron::platform
