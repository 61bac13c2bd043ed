#pragma once

#include "storage/host_input.h"
#include "storage/host_view.h"

// Session files (.xsh): one host as an INI text. No secret is read or written.

namespace tessaron {

/// `bytes` are UTF-16 or UTF-8. The file holds no name for the host, so it takes `default_name`.
Result<HostInput> parse_xshell_session(std::string_view bytes, std::string_view default_name);

std::string render_xshell_session(const HostView& host);

}  // namespace tessaron
