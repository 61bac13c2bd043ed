#pragma once

#include <functional>

#include "base/task.h"

// One-line requests between two programs of the same user on this machine, such as a second start of the window
// asking the first to come forward. Whoever knows the token may ask; it reaches the other program through a file
// that only the user can read.

namespace tessaron::net {

/// Listens on the loopback interface, tells `listening` the port, and answers each request that carries `token` with
/// the line that `answer` gives, one request at a time, until cancelled.
Async<> serve_token_requests(std::string token, std::function<void(uint16_t port)> listening,
                             std::function<Task<std::string>(std::string_view request)> answer);

/// The answer of the program on `port` to `request`, within `limit`.
Task<std::string> send_token_request(uint16_t port, std::string_view token, std::string_view request, Duration limit);

}  // namespace tessaron::net
