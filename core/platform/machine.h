#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaron::platform {

/// "linux" or "windows".
std::string_view os_name();

constexpr std::string_view architecture_name() {
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "aarch64";
#else
    return "unknown";
#endif
}

/// The identifier that the system got when it was installed, in lower case: the machine GUID or the machine-id.
std::optional<std::string> machine_id();

std::optional<std::string> host_name();
std::optional<std::string> user_name();

/// The addresses of this machine's network interfaces, loopback included, as numeric text without a zone. A server of
/// this machine that listens on every interface is reached by each. Empty when they cannot be listed.
std::vector<std::string> interface_addresses();

}  // namespace tessaron::platform
