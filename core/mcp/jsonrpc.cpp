#include "mcp/jsonrpc.h"

#include "base/record.h"
#include "base/text.h"

#include <algorithm>
#include <cmath>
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

bool is_allowed_id(const json::Value& id) {
    if (id.is_string() || id.is_int64() || id.is_uint64() || id.is_null()) return true;
    const auto number = json::as_double(id);
    return number && std::isfinite(*number) && std::trunc(*number) == *number;
}

namespace {

/// Reads JSON text far enough to find the members of its outer object. Malformed text ends the reading.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    /// The last written value of the member `key` of the outer object.
    std::optional<std::string_view> member(std::string_view key) {
        std::optional<std::string_view> found;
        if (!take('{')) return std::nullopt;
        if (take('}')) return std::nullopt;
        while (true) {
            const auto name = string();
            if (!name || !take(':')) return found;
            skip_space();
            const size_t start = at_;
            if (!value()) return found;
            if (*name == key) found = text_.substr(start, at_ - start);
            if (take(',')) continue;
            return found;
        }
    }

private:
    void skip_space() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }

    bool take(char wanted) {
        skip_space();
        if (at_ >= text_.size() || text_[at_] != wanted) return false;
        ++at_;
        return true;
    }

    /// A string, decoded well enough to compare a key: escapes other than of ASCII letters never match one.
    std::optional<std::string> string() {
        if (!take('"')) return std::nullopt;
        std::string decoded;
        while (at_ < text_.size()) {
            const char next = text_[at_++];
            if (next == '"') return decoded;
            if (next != '\\') {
                decoded += next;
                continue;
            }
            if (at_ >= text_.size()) return std::nullopt;
            const char escaped = text_[at_++];
            if (escaped == 'u' && at_ + 4 <= text_.size()) {
                const auto code = parse_number<uint32_t>(text_.substr(at_, 4), 16);
                at_ += 4;
                decoded += code && *code < 0x80 ? static_cast<char>(*code) : '\xFF';
            } else {
                decoded += escaped == '"' || escaped == '\\' || escaped == '/' ? escaped : '\xFF';
            }
        }
        return std::nullopt;
    }

    bool value() {
        skip_space();
        if (at_ >= text_.size()) return false;
        const char first = text_[at_];
        if (first == '"') return string().has_value();
        if (first == '{' || first == '[') return nested();
        const size_t start = at_;
        while (at_ < text_.size() && std::string_view("+-.0123456789eEtrufalsn").contains(text_[at_])) ++at_;
        return at_ > start;
    }

    bool nested() {
        int depth = 0;
        while (at_ < text_.size()) {
            const char next = text_[at_];
            if (next == '"') {
                if (!string()) return false;
                continue;
            }
            ++at_;
            if (next == '{' || next == '[') ++depth;
            if ((next == '}' || next == ']') && --depth == 0) return true;
        }
        return false;
    }

    std::string_view text_;
    size_t at_ = 0;
};

}  // namespace

std::optional<std::string> id_as_written(std::string_view text) {
    const auto written = Scanner(text).member("id");
    if (!written || written->empty() || !std::string_view("-0123456789").contains(written->front()))
        return std::nullopt;
    const auto read = json::parse(*written);
    if (!read || json::to_text(*read) == *written) return std::nullopt;
    return std::string(*written);
}

std::string reply_text(const json::Value& reply, const std::optional<std::string>& written_id) {
    const json::Object* object = reply.if_object();
    // A reply that refused the id names none.
    if (!written_id || !object || !object->contains("id") || !object->at("id").is_number()) return json::to_text(reply);
    std::string text = "{";
    for (const auto& member : *object) {
        if (text.size() > 1) text += ',';
        text += json::to_text(json::Value(member.key()));
        text += ':';
        text += member.key() == "id" ? *written_id : json::to_text(member.value());
    }
    return text + '}';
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
