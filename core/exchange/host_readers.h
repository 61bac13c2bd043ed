#pragma once

#include "storage/host_input.h"

// Other programs' host lists. No reader takes over a secret, and what one cannot use it skips.

namespace tessaron {

/// Reads `content` in the named format, or in the one that it looks like when that is blank or "auto".
Result<std::vector<HostInput>> parse_competitor_hosts(std::string_view format, std::string_view content);

/// With a header, or in the order name, host, port, user, group.
std::vector<HostInput> parse_csv_hosts(std::string_view text);

Result<std::vector<HostInput>> parse_finalshell_hosts(std::string_view text);

std::vector<HostInput> import_mobaxterm_sessions(std::string_view text);

/// One host for each `Host` block that is no pattern. They come with ids, by which `ProxyJump` links them.
std::vector<HostInput> parse_ssh_config_hosts(std::string_view text);

}  // namespace tessaron
