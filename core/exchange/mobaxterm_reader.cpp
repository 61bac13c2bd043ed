#include "base/text.h"
#include "exchange/foreign_text.h"
#include "exchange/host_readers.h"

namespace tessaron {
namespace {

constexpr std::string_view default_folder = "MobaXterm Import";
constexpr std::string_view ssh_type = "0";
constexpr std::string_view telnet_type = "1";

/// `value` reads "#<icon>#<type>%<host>%<port>%<user>%...#...".
std::optional<HostInput> read_session(std::string_view name, std::string_view value, std::string_view folder) {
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
    return host;
}

}  // namespace

std::vector<HostInput> import_mobaxterm_sessions(std::string_view text) {
    std::vector<HostInput> hosts;
    std::string folder(default_folder);
    for (std::string_view line : split_lines(text)) {
        line = trim(line);
        if (ini_section(line)) folder = default_folder;
        const auto entry = split_once(line, "=");
        if (!entry || line.starts_with(';')) continue;
        const std::string_view key = trim(entry->first);
        const std::string_view value = trim(entry->second);
        if (equals_ignore_ascii_case(key, "SubRep")) {
            if (!value.empty()) folder = replace_all(value, "\\", "/");
        } else if (!equals_ignore_ascii_case(key, "ImgNum")) {
            if (auto host = read_session(key, value, folder)) hosts.push_back(*std::move(host));
        }
    }
    return hosts;
}

}  // namespace tessaron
