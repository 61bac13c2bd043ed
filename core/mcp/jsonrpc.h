#pragma once

#include <optional>
#include <string_view>

#include "base/json.h"

namespace tessaron::mcp {

enum class JsonRpcCode {
    parse_error = -32700,
    invalid_request = -32600,
    method_not_found = -32601,
    invalid_params = -32602,
    unavailable = -32001,  ///< the desktop program is locked, or not running
    forwarding_failed = -32000,
};

/// A view of a decoded message. Any JSON value is one; what it lacks is empty or null.
struct JsonRpcRequest {
    explicit JsonRpcRequest(const json::Value& message);

    bool is_notification() const { return method.starts_with("notifications/"); }
    /// The parameter when it is text, as given; else the empty text.
    std::string_view text_param(std::string_view key) const;

    /// These give nothing for a message without an id. An id of null is an id.
    std::optional<json::Value> reply(json::Value result) const;
    std::optional<json::Value> refuse(JsonRpcCode code, std::string_view message) const;
    /// A failure is blamed on the parameters.
    std::optional<json::Value> answer(Result<json::Value> result) const;

    const json::Value* id;
    std::string_view method;
    const json::Value& params;
};

/// Whether an id is one that MCP allows: a string or an integer, however written (1e2 and 2^64 are integers). Null is
/// taken too, as JSON-RPC answers it.
bool is_allowed_id(const json::Value& id);

/// The id of a message as its text writes it, where the value read from it would be written otherwise (1e2, or an
/// integer beyond 64 bits); else none.
std::optional<std::string> id_as_written(std::string_view text);

/// The text of a reply, with its id written as `written_id` when there is one.
std::string reply_text(const json::Value& reply, const std::optional<std::string>& written_id);

json::Value jsonrpc_result(json::Value id, json::Value result);
json::Value jsonrpc_error(json::Value id, JsonRpcCode code, std::string_view message);
/// The reply to text that is not JSON.
json::Value jsonrpc_parse_error(const CoreError& error);

/// A tools/call result that holds one text.
json::Object tool_text_result(std::string_view text, bool is_error);

/// `value` with the members of every object in ascending byte order, as all replies are written.
json::Value with_sorted_keys(json::Value value);

}  // namespace tessaron::mcp
