#include <map>

#include "base/text.h"
#include "exchange/foreign_text.h"
#include "exchange/host_readers.h"

namespace tessaron {
namespace {

constexpr std::string_view default_folder = "MobaXterm Import";
constexpr std::string_view ssh_type = "0";
constexpr std::string_view telnet_type = "1";

/// Fields of an SSH session beyond the login, by their place in its spec.
enum SshField : size_t {
    command = 7,
    gateway_host = 8,
    gateway_port = 9,
    gateway_user = 10,
    key_path = 14,
    proxy_type = 19,
    proxy_host = 20,
    proxy_port = 21,
    proxy_user = 22,
};

/// What the rest of an SSH session's spec says of the way there and of what runs on arrival: the gateway becomes the
/// host's jump host, and what cannot be taken over is said.
void read_ssh_options(std::vector<HostInput>& hosts, HostInput& host, const std::vector<std::string_view>& fields) {
    const auto field = [&](size_t index) { return index < fields.size() ? trim(fields[index]) : std::string_view(); };
    if (const auto command = field(SshField::command); !is_unset_value(command)) {
        mark_incomplete(host, fmt::format("登录后执行的命令 {}", command));
    }
    // The program writes the user's profile folder, which is the home folder, as a placeholder of its own.
    if (const auto key = field(SshField::key_path); !is_unset_value(key)) {
        constexpr std::string_view profile = "_ProfileDir_";
        take_key_path(host,
                      key.starts_with(profile) ? fmt::format("~{}", key.substr(profile.size())) : std::string(key));
    }
    if (const auto gateway = field(SshField::gateway_host); !is_unset_value(gateway)) {
        // Several gateways in a row are joined by "__PIPE__", with their ports and users alike.
        if (gateway.contains("__PIPE__")) {
            mark_incomplete(host, fmt::format("多级 SSH 网关 {}", gateway));
        } else {
            host.jump_host_id = jump_host_for(hosts, host,
                                              {.host = gateway,
                                               .port = parse_number<uint16_t>(field(SshField::gateway_port)),
                                               .username = field(SshField::gateway_user)});
        }
    }
    if (!is_unset_value(field(SshField::proxy_type)) || !field(SshField::proxy_host).empty()) {
        mark_incomplete(host,
                        fmt::format("代理 (类型 {}) {}@{}:{}", field(SshField::proxy_type), field(SshField::proxy_user),
                                    field(SshField::proxy_host), field(SshField::proxy_port)));
    }
}

/// `value` reads "#<icon>#<type>%<host>%<port>%<user>%...#...".
std::optional<HostInput> read_session(std::vector<HostInput>& hosts, std::string_view name, std::string_view value,
                                      std::string_view folder) {
    const auto groups = split(value, "#");
    if (groups.size() < 3 || !groups[0].empty()) return std::nullopt;
    const auto fields = split(groups[2], "%");
    if (fields.size() < 4 || is_blank(fields[1])) return std::nullopt;
    const std::string_view type = trim(fields[0]);
    if (type != ssh_type && type != telnet_type) return std::nullopt;

    HostInput host = imported_host({
        .name = name,
        .host = fields[1],
        .port = parse_number<uint16_t>(trim(fields[2])),
        .username = fields[3],
        .telnet = type == telnet_type,
    });
    host.group = folder;
    host.tags = std::vector<std::string>{"mobaxterm", imported_tag};
    host.color_tag = "#10B981";
    host.notes = "Imported from MobaXterm .mxtsessions";
    if (type == ssh_type) read_ssh_options(hosts, host, fields);
    return host;
}

/// "user@host:port" of a session's value, for a note.
std::string login_of(std::string_view value) {
    const auto groups = split(value, "#");
    const auto fields = groups.size() < 3 ? std::vector<std::string_view>() : split(groups[2], "%");
    if (fields.size() < 4) return "(无法读取)";
    return fmt::format("{}@{}:{}", trim(fields[3]), trim(fields[1]), trim(fields[2]));
}

}  // namespace

std::vector<HostInput> import_mobaxterm_sessions(std::string_view text) {
    std::vector<HostInput> hosts;
    std::string folder(default_folder);
    // The program reads a session's name once in its section, the first line of it, as Windows reads a profile file.
    std::map<std::pair<std::string, std::string>, size_t> read_at;
    std::string section;
    for (std::string_view line : split_lines(text)) {
        line = trim(line);
        if (const auto name = ini_section(line)) {
            folder = default_folder;
            section = ascii_lower(*name);
        }
        const auto entry = split_once(line, "=");
        if (!entry || line.starts_with(';')) continue;
        const std::string_view key = trim(entry->first);
        const std::string_view value = trim(entry->second);
        if (equals_ignore_ascii_case(key, "SubRep")) {
            if (!value.empty()) folder = replace_all(value, "\\", "/");
            continue;
        }
        if (equals_ignore_ascii_case(key, "ImgNum")) continue;
        const auto name = std::pair(section, ascii_lower(key));
        if (const auto first = read_at.find(name); first != read_at.end()) {
            if (first->second < hosts.size()) {
                mark_incomplete(hosts[first->second],
                                fmt::format("同名会话的另一项 {} (重复给出，未导入)", login_of(value)));
            }
            continue;
        }
        size_t at = SIZE_MAX;
        if (auto host = read_session(hosts, key, value, folder)) {
            hosts.push_back(*std::move(host));
            at = hosts.size() - 1;
        }
        read_at.emplace(name, at);
    }
    return hosts;
}

}  // namespace tessaron
