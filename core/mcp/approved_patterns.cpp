#include "mcp/approved_patterns.h"

#include <algorithm>

#include "base/text.h"
#include "mcp/tool_classes.h"
#include "safety/shell_syntax.h"

namespace tessaron::mcp {
namespace {

bool covers_command(std::string_view prefix, std::string_view command) {
    const std::string_view rest = command.substr(prefix.size());
    return (rest.empty() || rest.starts_with(' ')) && is_simple_command(command);
}

bool covers_path(std::string_view prefix, std::string_view path) {
    const std::string rest = replace_all(path.substr(prefix.size()), "\\", "/");
    const bool below = rest.empty() || prefix.ends_with('/') || path[prefix.size()] == '/';
    return below && std::ranges::count(split(rest, "/"), "..") == 0;
}

}  // namespace

bool matches_approved_pattern(std::span<const McpApprovedPattern> patterns, const std::optional<std::string>& host_id,
                              std::string_view tool, std::string_view text) {
    text = trim(text);
    const auto covers = is_exec_tool(tool) ? covers_command : covers_path;
    return std::ranges::any_of(patterns, [&](const McpApprovedPattern& pattern) {
        const std::string_view prefix = trim(pattern.command_prefix);
        const bool applies = pattern.tool == tool && (!pattern.host_id || pattern.host_id == host_id);
        return applies && !prefix.empty() && text.starts_with(prefix) && covers(prefix, text);
    });
}

}  // namespace tessaron::mcp
