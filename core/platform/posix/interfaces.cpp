/*
 * Lists the IPv4 and IPv6 addresses of the network interfaces as text, or nothing when the system
 * cannot supply them.
 */
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <array>

#include "platform/machine.h"

namespace tessaron::platform {

std::vector<std::string> interface_addresses() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return {};
    std::vector<std::string> addresses;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An interface without an address still has an entry, with a null pointer here.
        if (!entry->ifa_addr) continue;
        const int family = entry->ifa_addr->sa_family;
        std::array<char, INET6_ADDRSTRLEN> text{};
        // Stays null for other families, such as packet sockets, which are then passed over.
        const void* bytes = nullptr;
        if (family == AF_INET) bytes = &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
        if (family == AF_INET6) bytes = &reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr;
        if (bytes && ::inet_ntop(family, bytes, text.data(), text.size())) addresses.emplace_back(text.data());
    }
    ::freeifaddrs(list);
    return addresses;
}

}  // namespace tessaron::platform
