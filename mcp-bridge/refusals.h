#pragma once

#include "bridge/console.h"
#include "mcp/jsonrpc.h"

// What the bridge answers in the desktop program's place. A message without an id gets nothing.

namespace tessaron::bridge {

/// For tools/call a failed tool result, which an agent reads; for anything else a protocol error.
Reply desktop_unavailable_reply(const mcp::JsonRpcRequest& request, bool installed, std::string_view detail = {});

Reply local_vault_failure_reply(const mcp::JsonRpcRequest& request, const CoreError& error);

/// The endpoint refuses before it has read the id, so its error is given again under the right one.
Reply desktop_locked_reply(const mcp::JsonRpcRequest& request, std::string_view message);

}  // namespace tessaron::bridge
