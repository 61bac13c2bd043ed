#include "exchange/guarded_settings.h"

#include <set>

#include <fmt/ranges.h>
#include <boost/json/serialize.hpp>

#include "base/text.h"

namespace tessaron {
namespace {

/// Paths into the settings as written. A whole block counts, so that a key added to it later is guarded as well.
constexpr std::array<std::array<std::string_view, 2>, 12> guarded_paths{{
    {"mcp", ""},
    // Who at this machine may open the vault, and what leaves it for the maker.
    {"vaultLockTimeoutMin", ""},
    {"anonymousAnalytics", ""},
    // The folder where the agent's downloads count as safe and where a server's ZMODEM files land.
    {"defaultDownloadDir", ""},
    {"autoAcceptUnknownHostKey", ""},
    // Where a session's text goes when the assistant is asked, and whether it is redacted first.
    {"ai", "provider"},
    {"ai", "baseUrl"},
    {"ai", "redactContext"},
    // Where the whole configuration goes, to which account and file on that server, and whether with its secrets.
    {"cloudSync", "endpointUrl"},
    {"cloudSync", "remoteFileName"},
    {"cloudSync", "username"},
    {"cloudSync", "syncSecrets"},
}};

/// Never compared, never carried: the endpoint's token belongs to this installation.
constexpr std::string_view token_key = "authToken";

json::Value* find_path(json::Value& settings, const std::array<std::string_view, 2>& path) {
    json::Value* at = &settings;
    for (const std::string_view step : path) {
        if (step.empty()) break;
        auto* object = at->if_object();
        if (object == nullptr) return nullptr;
        const auto found = object->find(step);
        if (found == object->end()) return nullptr;
        at = &found->value();
    }
    return at;
}

std::string shown(const json::Value* value) {
    return value == nullptr ? "null" : boost::json::serialize(*value);
}

std::optional<std::string_view> id_of(const json::Value& value) {
    return json::as_text(json::member(value, "id"));
}

/// Each element with an id of its own; any other list is compared whole, so that a second grant behind a repeated id
/// cannot pass for the first.
bool is_list_of_records(const json::Array& array) {
    std::set<std::string_view> ids;
    return std::ranges::all_of(array, [&](const json::Value& item) {
        const auto id = id_of(item);
        return id && ids.insert(*id).second;
    });
}

void compare(std::string_view key, const json::Value* current, const json::Value* imported,
             std::vector<SettingChange>& changes);

void compare_objects(std::string_view key, const json::Object& current, const json::Object& imported,
                     std::vector<SettingChange>& changes) {
    std::set<std::string_view> names;
    for (const auto& entry : current) names.insert(entry.key());
    for (const auto& entry : imported) names.insert(entry.key());
    for (const std::string_view name : names) {
        if (name == token_key) continue;
        const auto* from = current.if_contains(name);
        const auto* to = imported.if_contains(name);
        // A map of host policies is keyed by host id; every other object by its keys' names.
        const bool is_map = key.ends_with("hostPolicies");
        compare(is_map ? fmt::format("{}[{}]", key, name) : fmt::format("{}.{}", key, name), from, to, changes);
    }
}

/// Grants are listed one by one, by their ids.
void compare_records(std::string_view key, const json::Array& current, const json::Array& imported,
                     std::vector<SettingChange>& changes) {
    const auto find = [](const json::Array& in, std::string_view id) -> const json::Value* {
        const auto found = std::ranges::find_if(in, [&](const json::Value& item) { return id_of(item) == id; });
        return found == in.end() ? nullptr : &*found;
    };
    std::vector<std::string_view> ids;
    for (const auto* list : {&current, &imported}) {
        for (const json::Value& item : *list) {
            if (std::ranges::find(ids, *id_of(item)) == ids.end()) ids.push_back(*id_of(item));
        }
    }
    for (const std::string_view id : ids) {
        const json::Value* from = find(current, id);
        const json::Value* to = find(imported, id);
        if (from == nullptr || to == nullptr || *from != *to) {
            changes.push_back({fmt::format("{}[{}]", key, id), shown(from), shown(to)});
        }
    }
}

void compare(std::string_view key, const json::Value* current, const json::Value* imported,
             std::vector<SettingChange>& changes) {
    const json::Value none;
    const json::Value& from = current != nullptr ? *current : none;
    const json::Value& to = imported != nullptr ? *imported : none;
    if (from.is_object() && to.is_object()) return compare_objects(key, from.get_object(), to.get_object(), changes);
    if (from.is_array() && to.is_array() && is_list_of_records(from.get_array()) &&
        is_list_of_records(to.get_array())) {
        return compare_records(key, from.get_array(), to.get_array(), changes);
    }
    if (from != to) changes.push_back({std::string(key), shown(current), shown(imported)});
}

std::string path_name(const std::array<std::string_view, 2>& path) {
    return path[1].empty() ? std::string(path[0]) : fmt::format("{}.{}", path[0], path[1]);
}

}  // namespace

std::vector<SettingChange> guarded_setting_changes(const AppSettings& stored, const AppSettings& imported) {
    json::Value current = json::to_value(stored);
    json::Value incoming = json::to_value(imported);
    std::vector<SettingChange> changes;
    for (const auto& path : guarded_paths) {
        compare(path_name(path), find_path(current, path), find_path(incoming, path), changes);
    }
    return changes;
}

Result<AppSettings> with_guarded_settings_of(const AppSettings& stored, const AppSettings& imported) {
    json::Value current = json::to_value(stored);
    json::Value incoming = json::to_value(imported);
    for (const auto& path : guarded_paths) {
        json::Value* to = find_path(incoming, path);
        const json::Value* from = find_path(current, path);
        if (to != nullptr && from != nullptr) *to = *from;
    }
    return json::from_value<AppSettings>(incoming);
}

std::string describe_setting_changes(const std::vector<SettingChange>& changes) {
    std::vector<std::string> lines;
    for (const SettingChange& change : changes) {
        lines.push_back(fmt::format("{}: {} → {}", change.key, change.current, change.imported));
    }
    return fmt::to_string(fmt::join(lines, "; "));
}

}  // namespace tessaron
