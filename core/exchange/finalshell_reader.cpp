/*
 * Turns a JSON text into hosts: the root is one entry or a list of them, and what is no object is
 * passed over. For each entry, read_entry first fills the host from the keys it knows, then walks
 * the same entry again to record in the host's tags and notes what was set but not taken over. The
 * walk adds to tags and notes, so it has to come after both are assigned. Only text that does not
 * parse gives an error; an entry without a host is left out of the result.
 */
#include <algorithm>

#include "base/text.h"
#include "exchange/foreign_text.h"
#include "exchange/host_readers.h"

namespace tessaron {
namespace {

// Kept in lower case, because read_entry lowers the entry's value before it looks here.
constexpr auto known_encodings = names("gbk", "big5", "utf-8", "gb18030");
constexpr int64_t key_authentication = 2;

/// The text of the first of `keys` that is there; empty when its value is no text.
std::string_view text_of(const json::Object& entry, std::initializer_list<std::string_view> keys) {
    // The order of the keys is their precedence, and presence decides, not content: with "name"
    // blank and "label" set to "web" the result is empty, and imported_host then names the host by
    // its address.
    for (const std::string_view key : keys) {
        if (const json::Value* value = entry.if_contains(key)) return trim(json::as_text(*value).value_or(""));
    }
    return {};
}

// Takes the port as text or as a number. No result, like a port of 0, makes imported_host use the
// protocol's default.
std::optional<uint16_t> port_of(const json::Value& value) {
    if (const auto text = json::as_text(value)) return parse_number<uint16_t>(*text);
    const auto number = json::as_uint(value);
    // The range is checked before narrowing, as 65558 would otherwise wrap round to 22.
    return number && std::in_range<uint16_t>(*number) ? std::optional<uint16_t>(*number) : std::nullopt;
}

/// The keys read above; what else an entry says of the way there or of what runs there is said, not dropped.
constexpr auto read_keys =
    names("name", "label", "host", "hostname", "ip", "port", "user_name", "username", "user", "group", "folder",
          "description", "notes", "charset", "encoding", "authentication_type", "password");

// What matches no case at the end counts as set, so that it is noted rather than lost.
bool is_unset(const json::Value& value) {
    if (value.is_null()) return true;
    if (const auto flag = json::as_bool(value)) return !*flag;
    if (const auto number = json::as_int(value)) return *number == 0 || *number == -1;
    if (const auto text = json::as_text(value)) return is_unset_value(*text);
    // Only an empty list or object is unset; one whose members are all blank still counts as set.
    if (value.is_array()) return value.get_array().empty();
    if (value.is_object()) return value.get_object().empty();
    return false;
}

/// Looks into objects and lists too, where a field of the way there may sit under a name that says nothing.
void say_what_is_left_out(HostInput& host, const json::Value& value, const std::string& path, int depth) {
    // Bounds the recursion on nested input. The entry itself is at depth 0, and a value at depth 9
    // is noted unexamined, even a plain number.
    constexpr int deepest = 8;
    if (depth > deepest) return mark_incomplete(host, fmt::format("{} (嵌套过深，未能检查)", path));
    if (value.is_array()) {
        for (size_t index = 0; index < value.get_array().size(); ++index) {
            say_what_is_left_out(host, value.get_array()[index], fmt::format("{}[{}]", path, index), depth + 1);
        }
        return;
    }
    // A plain value gets here only under a name that says nothing of a route, so it needs no note.
    if (!value.is_object()) return;
    for (const auto& [marked_key, member] : value.get_object()) {
        // The first of a repeated key is read; a program that reads the last would take the other, which is said.
        const bool repeated = marked_key.starts_with(json::repeated_key_mark);
        const std::string_view key = std::string_view(marked_key).substr(repeated ? 1 : 0);
        const std::string name = path.empty() ? std::string(key) : fmt::format("{}.{}", path, key);
        // Comes before the check against read_keys, so a second "host" is noted too. A repeated
        // key with an unset value falls through to the usual checks.
        if (repeated && !is_unset(member)) {
            const auto text = json::as_text(member);
            mark_incomplete(host, fmt::format("{} (重复给出)", text ? describe_field(name, *text) : name));
            continue;
        }
        // Holds for the entry's own keys only, since read_entry reads none below them. Without it
        // "description" would be noted as left out, because it contains "script".
        if (depth == 0 && std::ranges::find(read_keys, ascii_lower(key)) != read_keys.end()) continue;
        if (!names_route_or_action(key)) {
            say_what_is_left_out(host, member, name, depth + 1);
        } else if (!is_unset(member)) {
            // A field that names a route is noted as a whole and not descended into; a value that
            // is no text is only said to be set.
            const auto text = json::as_text(member);
            mark_incomplete(host, text ? describe_field(name, *text) : fmt::format("{} (已设置)", name));
        }
    }
}

HostInput read_entry(const json::Value& value) {
    const json::Object& entry = value.get_object();
    HostInput host = imported_host({
        .name = text_of(entry, {"name", "label"}),
        .host = text_of(entry, {"host", "hostname", "ip"}),
        .port = port_of(json::member(value, "port")),
        .username = text_of(entry, {"user_name", "username", "user"}),
    });
    host.group = non_blank(text_of(entry, {"group", "folder"})).value_or("FinalShell Import");
    host.tags = std::vector<std::string>{"finalshell", imported_tag};
    host.color_tag = "#F59E0B";
    host.notes = non_blank(text_of(entry, {"description", "notes"}));
    // A value that is no integer gives an empty optional, which equals no number, so auth_type
    // stays as imported_host left it.
    if (json::as_int(json::member(value, "authentication_type")) == key_authentication)
        host.auth_type = AuthType::private_key;
    const std::string encoding = ascii_lower(text_of(entry, {"charset", "encoding"}));
    if (std::ranges::find(known_encodings, encoding) != known_encodings.end()) host.encoding = encoding;
    say_what_is_left_out(host, value, "", 0);
    return host;
}

}  // namespace

Result<std::vector<HostInput>> parse_finalshell_hosts(std::string_view text) {
    const json::Value root = TRY(with_context(json::parse_keeping_repeats(text), "invalid FinalShell JSON"));
    // A single entry is handled as a list of one. Both spans point into root, which must stay
    // alive and unchanged through the loop.
    const std::span entries =
        root.is_array() ? std::span(root.get_array().data(), root.get_array().size()) : std::span(&root, 1);
    std::vector<HostInput> hosts;
    for (const json::Value& entry : entries) {
        if (!entry.is_object()) continue;
        if (HostInput host = read_entry(entry); !host.host.empty()) hosts.push_back(std::move(host));
    }
    return hosts;
}

}  // namespace tessaron
