#include "exchange/foreign_text.h"

#include <algorithm>

#include "base/text.h"

namespace tessaron {

std::string_view without_byte_order_marks(std::string_view text) {
    constexpr std::string_view mark = "\uFEFF";
    while (text.starts_with(mark)) text.remove_prefix(mark.size());
    return text;
}

std::optional<std::string_view> ini_section(std::string_view line) {
    if (!line.starts_with('[') || !line.ends_with(']')) return std::nullopt;
    return trim(line.substr(1, line.size() - 2));
}

HostInput imported_host(const ForeignLogin& login) {
    const HostProtocol protocol = login.telnet ? HostProtocol::telnet : HostProtocol::ssh;
    const std::string host(trim(login.host));
    HostInput input;
    input.name = non_blank(login.name).value_or(host);
    input.host = host;
    input.port = login.port.value_or(0) != 0 ? *login.port : default_port(protocol);
    input.username = non_blank(login.username).value_or(login.telnet ? "" : "root");
    input.protocol = protocol;
    return input;
}

void mark_incomplete(HostInput& host, std::string_view left_out) {
    std::vector<std::string> tags = host.tags.value_or(std::vector<std::string>());
    if (std::ranges::find(tags, incomplete_tag) == tags.end()) tags.emplace_back(incomplete_tag);
    host.tags = std::move(tags);
    const std::string line = fmt::format("导入不完整，未能沿用: {}", left_out);
    host.notes = host.notes ? fmt::format("{}\n{}", *host.notes, line) : line;
}

}  // namespace tessaron
