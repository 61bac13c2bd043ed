#pragma once

#include "mcp/jsonrpc.h"

namespace tessaron::mcp {

/// Answers the methods that need nothing but the catalogue: ping, initialize, the lists of tools and prompts,
/// prompts/get and server/discover. Gives nothing for any other.
std::optional<json::Value> handle_stdio_request(const JsonRpcRequest& request);

}  // namespace tessaron::mcp
