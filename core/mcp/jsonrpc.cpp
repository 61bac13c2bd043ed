#include "mcp/jsonrpc.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tessaron::mcp {

JsonRpcRequest::JsonRpcRequest(const json::Value& message)
    : id(message.is_object() ? message.get_object().if_contains("id") : nullptr),
      method(json::as_text(json::member(message, "method")).value_or("")),
      params(json::member(message, "params")) {}

std::string_view JsonRpcRequest::text_param(std::string_view key) const {
    return json::as_text(json::member(params, key)).value_or("");
}

std::optional<json::Value> JsonRpcRequest::reply(json::Value result) const {
    if (!id) return std::nullopt;
    return jsonrpc_result(*id, std::move(result));
}

std::optional<json::Value> JsonRpcRequest::refuse(JsonRpcCode code, std::string_view message) const {
    if (!id) return std::nullopt;
    return jsonrpc_error(*id, code, message);
}

std::optional<json::Value> JsonRpcRequest::answer(Result<json::Value> result) const {
    return result ? reply(*std::move(result)) : refuse(JsonRpcCode::invalid_params, result.error().chain());
}

json::Value jsonrpc_result(json::Value id, json::Value result) {
    return with_sorted_keys(json::Object{{"id", std::move(id)}, {"jsonrpc", "2.0"}, {"result", std::move(result)}});
}

json::Value jsonrpc_error(json::Value id, JsonRpcCode code, std::string_view message) {
    json::Object error{{"code", std::to_underlying(code)}, {"message", message}};
    return with_sorted_keys(json::Object{{"error", std::move(error)}, {"id", std::move(id)}, {"jsonrpc", "2.0"}});
}

json::Value jsonrpc_parse_error(const CoreError& error) {
    return jsonrpc_error(nullptr, JsonRpcCode::parse_error, "Parse error: " + error.chain());
}

json::Object tool_text_result(std::string_view text, bool is_error) {
    json::Array content;
    content.push_back(json::Object{{"text", text}, {"type", "text"}});
    return {{"content", std::move(content)}, {"isError", is_error}};
}

json::Value with_sorted_keys(json::Value value) {
    if (json::Array* array = value.if_array()) {
        for (json::Value& element : *array) element = with_sorted_keys(std::move(element));
    }
    if (!value.is_object()) return value;

    std::vector<std::pair<std::string_view, json::Value*>> members;
    for (auto& member : value.get_object()) members.emplace_back(member.key(), &member.value());
    std::ranges::sort(members);
    json::Object sorted(members.size());
    for (const auto& [key, member] : members) sorted.emplace(key, with_sorted_keys(std::move(*member)));
    return sorted;
}

}  // namespace tessaron::mcp
