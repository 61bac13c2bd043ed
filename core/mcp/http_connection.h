#pragma once

#include "net/duplex_stream.h"

namespace tessaron::mcp {

struct McpService;

/// Serves the one request of a connection, and closes it. Cancelling closes it at once, without a reply, and returns
/// when a tool that has started has finished.
Async<> handle_mcp_http_connection(net::DuplexStream& stream, McpService& service, std::string_view token);

}  // namespace tessaron::mcp
