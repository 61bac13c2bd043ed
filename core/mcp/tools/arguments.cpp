#include "mcp/tools/arguments.h"

#include <algorithm>

#include "base/record.h"
#include "base/text.h"

namespace tessaron::mcp {

std::optional<std::string> Arguments::text(std::string_view key) const {
    return non_blank(json::as_text(json::member(value_, key)));
}

Result<std::string> Arguments::required(std::string_view key) const {
    if (auto given = text(key)) return *std::move(given);
    return missing_argument(key);
}

std::optional<std::string> Arguments::exact_text(std::string_view key) const {
    return std::optional<std::string>(json::as_text(json::member(value_, key)));
}

std::optional<bool> Arguments::flag(std::string_view key) const {
    return json::as_bool(json::member(value_, key));
}

std::optional<uint64_t> Arguments::number(std::string_view key) const {
    return json::as_uint(json::member(value_, key));
}

std::chrono::seconds Arguments::timeout(uint64_t usual, uint64_t most) const {
    return std::chrono::seconds(std::clamp<uint64_t>(number("timeout_sec").value_or(usual), 1, most));
}

std::vector<std::string> Arguments::texts(std::string_view key) const {
    std::vector<std::string> texts;
    const json::Array* array = json::member(value_, key).if_array();
    if (!array) return texts;
    for (const json::Value& element : *array) {
        if (const auto text = json::as_text(element)) texts.emplace_back(*text);
    }
    return texts;
}

std::map<std::string, std::string> Arguments::text_map(std::string_view key) const {
    std::map<std::string, std::string> map;
    const json::Object* object = json::member(value_, key).if_object();
    if (!object) return map;
    for (const auto& member : *object) {
        if (member.value().is_null()) continue;
        const auto text = json::as_text(member.value());
        map.emplace(member.key(), text ? std::string(*text) : json::to_text(member.value()));
    }
    return map;
}

Failure missing_argument(std::string_view key) {
    return fail("missing required argument '{}'", key);
}

}  // namespace tessaron::mcp
