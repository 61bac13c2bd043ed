#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "storage/host_input.h"

// What the readers of other programs' formats share.

namespace tessaron {

inline constexpr auto imported_tag = "imported";
/// On a host whose file says more than this program could take over, such as a proxy command: it does not connect
/// the way it did there. Its notes say what was left out.
inline constexpr auto incomplete_tag = "incomplete";

std::string_view without_byte_order_marks(std::string_view text);

/// The name between the brackets of an INI section line.
std::optional<std::string_view> ini_section(std::string_view line);

struct ForeignLogin {
    std::string_view name;
    std::string_view host;
    std::optional<uint16_t> port;
    std::string_view username;
    bool telnet = false;
};

/// The host for that login, with the usual values for what it leaves blank or 0.
HostInput imported_host(const ForeignLogin& login);

/// Tags the host as incomplete and says in its notes what was left out.
void mark_incomplete(HostInput& host, std::string_view left_out);

}  // namespace tessaron
