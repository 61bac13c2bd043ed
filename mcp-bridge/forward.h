#pragma once

#include "bridge/console.h"
#include "bridge/desktop_endpoint.h"

namespace tessaron::bridge {

struct ForwardFailure {
    std::string text;
    /// False only where the desktop program cannot have acted on the message.
    bool may_have_run = true;
    /// The desktop program's own words, when it refused because it is locked.
    std::optional<std::string> locked_message;
    /// The forwarding was cancelled here, so the connection is not at fault.
    bool cancelled = false;
    /// The desktop program's reply when every connection of its endpoint was in use, and it made nothing of this one.
    std::optional<std::string> busy_reply;
};

using ForwardOutcome = std::expected<Reply, ForwardFailure>;

/// The MCP session that this bridge has with the desktop program, so that its client's name is its own.
struct ForwardSession {
    /// Sent with each message once the desktop program has given it.
    std::string id;
    /// Hears the notifications that come before the reply, such as the progress of a call.
    Notify notify;
};

/// Posts one message on a connection of its own, and gives the body of the response as it came. A session id that
/// the response gives is kept in `session`.
Async<ForwardOutcome> forward_jsonrpc_http(const DesktopEndpoint& endpoint, std::string_view message,
                                           ForwardSession* session = nullptr);

}  // namespace tessaron::bridge
