#include <map>

#include "base/paths.h"
#include "base/text.h"
#include "base/uuid.h"
#include "exchange/foreign_text.h"
#include "exchange/host_readers.h"

namespace tessaron {
namespace {

struct SshConfigEntry {
    std::string_view alias;
    std::optional<std::string_view> host_name;
    std::string_view user;
    std::optional<uint16_t> port;
    std::optional<std::string> identity_file;
    std::string_view proxy_jump;
    bool forward_agent = false;
};

struct Directive {
    std::string keyword;  ///< in lower case
    std::string_view value;
};

using IdsByAlias = std::map<std::string_view, std::string>;

/// White space, one "=", or both stand between keyword and value.
Directive read_directive(std::string_view line) {
    line = trim(line.substr(0, line.find('#')));
    const std::string_view keyword = line.substr(0, line.find_first_of(" \t="));
    std::string_view value = trim(line.substr(keyword.size()));
    if (value.starts_with('=')) value = trim(value.substr(1));
    return {ascii_lower(keyword), trim(value, "\"")};
}

void apply(const Directive& directive, SshConfigEntry& entry) {
    const auto& [keyword, value] = directive;
    if (keyword == "hostname") entry.host_name = value;
    if (keyword == "user") entry.user = value;
    if (keyword == "port") entry.port = parse_number<uint16_t>(value);
    if (keyword == "identityfile") entry.identity_file = expand_home_path(value);
    if (keyword == "proxyjump") entry.proxy_jump = value;
    if (keyword == "forwardagent") {
        const std::string answer = ascii_lower(value);
        entry.forward_agent = answer == "yes" || answer == "on" || answer == "true" || answer == "1";
    }
}

std::vector<SshConfigEntry> read_entries(std::string_view text) {
    std::vector<SshConfigEntry> entries;
    bool in_entry = false;
    for (const std::string_view line : split_lines(text)) {
        const Directive directive = read_directive(line);
        if (is_blank(directive.value)) continue;
        if (directive.keyword == "host" || directive.keyword == "match") {
            in_entry = directive.keyword == "host" && !directive.value.contains('*') && !directive.value.contains('?');
            if (in_entry) entries.push_back({.alias = split_words(directive.value).front()});
        } else if (in_entry) {
            apply(directive, entries.back());
        }
    }
    return entries;
}

HostInput host_input_from_ssh_config_entry(const SshConfigEntry& entry, const IdsByAlias& ids) {
    HostInput host = imported_host({
        .name = entry.alias,
        .host = entry.host_name.value_or(entry.alias),
        .username = entry.user,
    });
    // Port 0 is kept as written; the host store decides what it means.
    host.port = entry.port.value_or(default_port(HostProtocol::ssh));
    host.id = ids.at(entry.alias);
    host.group = "SSH Config";
    host.tags = std::vector<std::string>{imported_tag};
    host.color_tag = "#A78BFA";
    host.auth_type = entry.identity_file ? AuthType::private_key : AuthType::password;
    host.private_key_path = entry.identity_file;
    host.forward_agent = entry.forward_agent;
    if (const auto jump = ids.find(entry.proxy_jump); jump != ids.end()) host.jump_host_id = jump->second;
    return host;
}

}  // namespace

std::vector<HostInput> parse_ssh_config_hosts(std::string_view text) {
    const auto entries = read_entries(without_byte_order_marks(text));
    IdsByAlias ids;
    for (const SshConfigEntry& entry : entries) ids[entry.alias] = new_uuid();
    std::vector<HostInput> hosts;
    for (const SshConfigEntry& entry : entries) hosts.push_back(host_input_from_ssh_config_entry(entry, ids));
    return hosts;
}

}  // namespace tessaron
