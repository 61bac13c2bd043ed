#include "mcp/dispatch.h"

#include "mcp/catalog_methods.h"
#include "mcp/resources.h"
#include "mcp/service.h"
#include "mcp/tool_call.h"

namespace tessaron::mcp {

Async<std::optional<json::Value>> mcp_handle_request(McpService& service, const json::Value& message,
                                                     std::string_view session_id) {
    const JsonRpcRequest request(message);
    if (request.is_notification()) co_return std::nullopt;
    if (request.method == "initialize")
        service.clients.introduce(json::member(request.params, "clientInfo"), session_id);
    if (auto reply = handle_stdio_request(request)) co_return reply;

    if (request.method == "tools/call") {
        const McpToolCall call{service.clients.name_for(session_id), std::string(request.text_param("name")),
                               json::member(request.params, "arguments")};
        co_return request.reply(co_await mcp_call_tool(service, call));
    }
    if (request.method == "resources/list") co_return request.reply(list_resources());
    if (request.method == "resources/read")
        co_return request.answer(read_resource(service.core, request.text_param("uri")));
    co_return request.refuse(JsonRpcCode::method_not_found, fmt::format("Method not found: {}", request.method));
}

}  // namespace tessaron::mcp
