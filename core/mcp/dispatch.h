#pragma once

#include <optional>

#include "base/json.h"
#include "base/task.h"

namespace tessaron::mcp {

struct McpService;

/// Carries out one JSON-RPC message, whatever transport brought it, and gives the reply that is due. A request without
/// an id is carried out all the same. `session_id` is the transport's, if it has any.
Async<std::optional<json::Value>> mcp_handle_request(McpService& service, const json::Value& message,
                                                     std::string_view session_id = {});

}  // namespace tessaron::mcp
