#pragma once

#include <functional>

#include "base/task.h"

// One-line requests between two programs of the same user on this machine, such as a second start of the window
// asking the first to come forward. They meet on a local socket, which is no port of the network; whoever knows the
// token may ask, and it reaches the other program through a file that only the user can read.

namespace tessaron::net {

/// Listens on a local socket of a fresh name, which it tells `listening`, and answers each request that carries `token`
/// with the line that `answer` gives, several side by side, until cancelled. A caller that runs as another user is
/// dropped before it is read. Fails when it cannot listen.
Task<void> serve_token_requests(std::string token, std::function<void(std::string_view address)> listening,
                                std::function<Task<std::string>(std::string_view request)> answer);

/// The answer of the program at `address` to `request`, within `limit`.
Task<std::string> send_token_request(std::string_view address, std::string_view token, std::string_view request,
                                     Duration limit);

}  // namespace tessaron::net
