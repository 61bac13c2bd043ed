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
void mark_incomplete(std::vector<std::string>& tags, std::optional<std::string>& notes, std::string_view left_out);

/// Takes a key file's path as a file names it, unless it is no local file of this machine (`foreign_path_refusal`):
/// then the host comes without it, marked, and its notes say why. A key file that is taken is how the host logs in.
void take_key_path(HostInput& host, std::string_view path);

/// The id of the host through which `host` is reached at `gateway`: one of `hosts` with that login, or else one added
/// to them, named for it, in the group of `host` and with its tags.
std::string jump_host_for(std::vector<HostInput>& hosts, const HostInput& host, const ForeignLogin& gateway);

/// Whether a field that a reader does not take over, by its name, decides the way to a host, the login or what runs
/// there: a proxy, a jump host, a forward, a key, a command. Such a field is said when it is set, never dropped.
bool names_route_or_action(std::string_view field);

/// Marks a host whose file names a protocol other than SSH or telnet, which it is imported as all the same: it would
/// not connect the way it did there.
void mark_other_protocol(HostInput& host, std::string_view protocol);

/// "<field> = <value>" for a note, with the value of a secret field, such as a proxy's password, left out.
std::string describe_field(std::string_view field, std::string_view value);

/// Whether a value leaves its field unset, as other programs write that: blank, 0, -1, false, no, none or off.
bool is_unset_value(std::string_view value);

}  // namespace tessaron
