#pragma once

#include <set>
#include <string>

#include "base/task.h"
#include "platform/path.h"

namespace tessaron {
struct CoreStorage;
}

namespace tessaron::mcp {

/// What a host name stands for, to tell whether two names reach one server: the name in lower case and the addresses
/// that it has, with every loopback address (127.0.0.0/8, ::1, the unspecified ones, "localhost") as "loopback". A
/// name that cannot be looked up stands for itself. Answers are kept for a short while.
Async<std::set<std::string>> server_identity(std::string host);

/// "address:port" for one identity, the same for every name of a loopback server.
std::string server_key(const std::set<std::string>& identity, std::string_view host, uint16_t port);

/// The fingerprints of the SSH server host keys kept in `folder` as `ssh_host_*.pub`.
std::set<std::string> host_key_fingerprints(const platform::Path& folder);

/// Whether the key trusted for `host`:`port` is a host key of this machine's SSH server. Whatever name, address, jump
/// host or forwarded port leads there, a server that shows this machine's key is this machine. Reads files.
bool trusted_key_is_this_machines(const CoreStorage& storage, std::string_view host, uint16_t port,
                                  const platform::Path& server_folder);

}  // namespace tessaron::mcp
