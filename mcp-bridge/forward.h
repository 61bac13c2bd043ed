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
};

using ForwardOutcome = std::expected<Reply, ForwardFailure>;

/// Posts one message on a connection of its own, and gives the body of the response as it came.
Async<ForwardOutcome> forward_jsonrpc_http(const DesktopEndpoint& endpoint, std::string_view message);

}  // namespace tessaron::bridge
