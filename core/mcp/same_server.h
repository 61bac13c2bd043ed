#pragma once

#include <set>
#include <string>

#include "base/task.h"

namespace tessaron::mcp {

/// What a host name stands for, to tell whether two names reach one server: the name in lower case and the addresses
/// that it has, with every loopback address (127.0.0.0/8, ::1, the unspecified ones, "localhost") as "loopback". A
/// name that cannot be looked up stands for itself. Answers are kept for a short while.
Async<std::set<std::string>> server_identity(std::string host);

/// "address:port" for one identity, the same for every name of a loopback server.
std::string server_key(const std::set<std::string>& identity, std::string_view host, uint16_t port);

}  // namespace tessaron::mcp
