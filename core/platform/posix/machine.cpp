/*
 * Tells the system's name, the machine's identifier, its host name and the current user, with no
 * value where one cannot be had.
 */
#include "platform/machine.h"

#include <unistd.h>

#include <array>

#include "platform/file.h"
#include "platform/posix/account.h"

namespace tessaron::platform {

std::string_view os_name() {
    return "linux";
}

std::optional<std::string> machine_id() {
    constexpr std::size_t digits = 32;
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        // Cuts off the newline that ends the file; a shorter or malformed identifier leads on to
        // the next path.
        const std::string id = read_file(path).value_or("").substr(0, digits);
        if (id.size() == digits && id.find_first_not_of("0123456789abcdef") == std::string::npos) return id;
    }
    return std::nullopt;
}

std::optional<std::string> host_name() {
    std::array<char, 256> name{};
    // The last byte stays zero, so even a truncated name is terminated.
    if (::gethostname(name.data(), name.size() - 1) != 0) return std::nullopt;
    return name.data();
}

std::optional<std::string> user_name() {
    std::string name = posix::current_account().name;
    if (name.empty()) return std::nullopt;
    return name;
}

}  // namespace tessaron::platform
