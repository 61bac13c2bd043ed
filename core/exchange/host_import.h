#pragma once

#include "storage/core_storage.h"
#include "storage/host_view.h"

// Imports from other programs. They always add hosts, give the ones they stored, and block.

namespace tessaron {

/// Finding no host is an error.
Result<std::vector<HostView>> import_competitor_hosts(CoreStorage& storage, std::string_view format,
                                                      std::string_view content);

/// From the user's own OpenSSH configuration, unless another file is named.
Result<std::vector<HostView>> import_ssh_config(CoreStorage& storage, const std::optional<std::string>& custom_path);

/// Stops at the first file that cannot be used; the hosts of those before it stay.
Result<std::vector<HostView>> import_xshell_sessions(CoreStorage& storage, const std::vector<std::string>& paths);

}  // namespace tessaron
