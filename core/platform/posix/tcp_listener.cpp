#include "platform/tcp_listener.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/posix/tcp_table.h"

namespace tessaron::platform {
namespace posix {
namespace {

constexpr std::string_view listening_state = "0A";

/// The kernel prints an address as 32-bit words in the machine's byte order, each as eight upper-case hex digits.
std::string table_text(std::span<const std::uint8_t> bytes, std::uint16_t port) {
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += 4) {
        std::uint32_t word = 0;
        std::memcpy(&word, bytes.data() + at, 4);
        std::array<char, 9> digits{};
        std::snprintf(digits.data(), digits.size(), "%08X", word);
        text += digits.data();
    }
    std::array<char, 6> port_digits{};
    std::snprintf(port_digits.data(), port_digits.size(), ":%04X", port);
    return text + port_digits.data();
}

/// The local addresses in one table of the sockets that take a connection to `address`.
std::vector<std::string> candidates(bool v6_table, const TableAddress& address, std::uint16_t port) {
    const std::array<std::uint8_t, 16> any{};
    std::vector<std::string> found;
    if (!address.is_v6 && !v6_table) {
        found.push_back(table_text(std::span(address.bytes).first(4), port));
        found.push_back(table_text(std::span(any).first(4), port));
    } else if (v6_table) {
        // A socket on "::" takes IPv4 too unless it was made for IPv6 alone, which the table does not show.
        found.push_back(table_text(any, port));
        if (address.is_v6) {
            found.push_back(table_text(address.bytes, port));
        } else {
            std::array<std::uint8_t, 16> mapped{};
            mapped[10] = mapped[11] = 0xFF;
            std::memcpy(mapped.data() + 12, address.bytes.data(), 4);
            found.push_back(table_text(mapped, port));
        }
    }
    return found;
}

bool equal_ignoring_case(std::string_view one, std::string_view other) {
    if (one.size() != other.size()) return false;
    for (std::size_t at = 0; at < one.size(); ++at) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(one[at]) != lower(other[at])) return false;
    }
    return true;
}

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> found;
    while (true) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos) return found;
        line.remove_prefix(start);
        const std::size_t end = std::min(line.find_first_of(" \t"), line.size());
        found.push_back(line.substr(0, end));
        line.remove_prefix(end);
    }
}

}  // namespace

ListenerOwner owner_in_table(std::string_view table, bool v6_table, const TableAddress& address, std::uint16_t port,
                             std::uint32_t uid, ListenerOwner owner) {
    const std::vector<std::string> wanted = candidates(v6_table, address, port);
    while (!table.empty() && owner != ListenerOwner::other_user) {
        const std::size_t end = std::min(table.find('\n'), table.size());
        const std::vector<std::string_view> fields = words(table.substr(0, end));
        table.remove_prefix(std::min(end + 1, table.size()));
        // sl, local address, remote address, state, queues, timer, retransmits, uid, ...
        if (fields.size() < 8 || fields[3] != listening_state) continue;
        bool matches = false;
        for (const std::string& candidate : wanted) matches = matches || equal_ignoring_case(fields[1], candidate);
        if (!matches) continue;
        std::uint32_t owner_uid = 0;
        bool is_number = !fields[7].empty();
        for (const char digit : fields[7]) {
            is_number = is_number && digit >= '0' && digit <= '9';
            owner_uid = owner_uid * 10 + static_cast<std::uint32_t>(digit - '0');
        }
        owner = is_number && owner_uid == uid ? ListenerOwner::calling_user : ListenerOwner::other_user;
    }
    return owner;
}

}  // namespace posix

IoResult<ListenerOwner> tcp_listener_owner(std::string_view address, std::uint16_t port) {
    posix::TableAddress parsed;
    const std::string text(address);
    if (::inet_pton(AF_INET, text.c_str(), parsed.bytes.data()) != 1) {
        if (::inet_pton(AF_INET6, text.c_str(), parsed.bytes.data()) != 1) {
            return std::unexpected(std::make_error_code(std::errc::invalid_argument));
        }
        parsed.is_v6 = true;
    }
    ListenerOwner owner = ListenerOwner::nobody;
    for (const bool v6_table : {false, true}) {
        auto table = read_file(v6_table ? "/proc/net/tcp6" : "/proc/net/tcp");
        // Without IPv6 there is no such table, and nothing listens there.
        if (!table && v6_table && table.error() == std::errc::no_such_file_or_directory) continue;
        if (!table) return std::unexpected(table.error());
        owner = posix::owner_in_table(*table, v6_table, parsed, port, ::geteuid(), owner);
    }
    return owner;
}

}  // namespace tessaron::platform
