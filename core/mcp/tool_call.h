#pragma once

#include <string>

#include "base/json.h"
#include "base/task.h"

namespace tessaron::mcp {

struct McpService;

/// A tools/call request.
struct McpToolCall {
    std::string client_name;
    std::string tool;              ///< as given; empty when the request names none
    const json::Value& arguments;  ///< of any type
};

/// Judges, runs and audits one call, and gives its MCP result. Every refusal and failure is a result with `isError`.
/// Cancelling ends a wait for approval, but a tool that has started finishes and is audited.
Async<json::Value> mcp_call_tool(McpService& service, const McpToolCall& call);

}  // namespace tessaron::mcp
