#include "mcp/tool_call.h"

#include "mcp/jsonrpc.h"
#include "mcp/service.h"

namespace tessaron::mcp {

Async<json::Value> mcp_call_tool(McpService& service, const McpToolCall& call) {
    const std::string error = fmt::format("unknown MCP tool: '{}'", call.tool);
    co_await service.audit({.tool = call.tool,
                            .summary = call.tool,
                            .error = error,
                            .client_name = call.client_name,
                            .host_label = "local",
                            .risk_level = "medium",
                            .decision = "denied"});
    co_return tool_text_result(error, true);
}

}  // namespace tessaron::mcp
