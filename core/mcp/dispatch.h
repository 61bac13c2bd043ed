#pragma once

#include <functional>
#include <optional>

#include "base/json.h"
#include "base/task.h"

namespace tessaron::mcp {

struct McpService;

/// Sends a notification to the client while its request is being answered, on the same stream.
using McpNotify = std::function<void(json::Value notification)>;

/// Carries out one JSON-RPC message, whatever transport brought it, and gives the reply that is due. A request without
/// an id is carried out all the same; a call that its client has cancelled gets no reply. `session_id` is the
/// transport's, if it has any. Progress is sent only where the transport gives `notify`.
Async<std::optional<json::Value>> mcp_handle_request(McpService& service, const json::Value& message,
                                                     std::string_view session_id = {}, const McpNotify& notify = {});

}  // namespace tessaron::mcp
