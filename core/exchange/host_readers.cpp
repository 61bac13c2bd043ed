/*
 * Picks the reader for a foreign host list by the format name, or by the look of the content when
 * that name is blank or "auto", and passes the text on without its byte order marks.
 */
#include "exchange/host_readers.h"

#include <algorithm>

#include "base/text.h"
#include "exchange/foreign_text.h"

namespace tessaron {
namespace {

std::string_view detect_format(std::string_view content) {
    const auto opens_host_block = [](std::string_view line) {
        return equals_ignore_ascii_case(trim_start(line).substr(0, 5), "host ");
    };
    // Tested before the plain `[` below, or a MobaXterm file that opens with `[Bookmarks]` would
    // be read as FinalShell JSON.
    if (content.contains("[Bookmarks") || content.contains("#109#")) return "mobaxterm";
    if (content.starts_with('[') || content.starts_with('{')) return "finalshell";
    if (std::ranges::any_of(split_lines(content), opens_host_block)) return "ssh_config";
    return "csv";
}

}  // namespace

Result<std::vector<HostInput>> parse_competitor_hosts(std::string_view format, std::string_view content) {
    content = trim(without_byte_order_marks(content));
    // Comes before the format is checked, so empty content gives no hosts even under an unknown
    // name.
    if (content.empty()) return {};
    std::string name = ascii_lower(trim(format));
    if (name.empty() || name == "auto") name = detect_format(content);

    if (name == "mobaxterm" || name == "mxtsessions") return import_mobaxterm_sessions(content);
    if (name == "finalshell") return parse_finalshell_hosts(content);
    if (name == "csv" || name == "termius") return parse_csv_hosts(content);
    if (name == "ssh_config" || name == "ssh") return parse_ssh_config_hosts(content);
    return fail("unsupported import format '{}'; expected auto, mobaxterm, finalshell, csv, or ssh_config", name);
}

}  // namespace tessaron
