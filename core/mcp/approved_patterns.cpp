/*
 * Decides whether a pattern the user approved earlier covers a new call. The tool chooses the
 * comparison: whole shell words for an exec tool, a path prefix for any other. One pattern must
 * then agree on tool, place, risk and text all at once; agreement is never pieced together from
 * several.
 */
#include "mcp/approved_patterns.h"

#include <algorithm>
#include <ranges>

#include "base/text.h"
#include "mcp/tool_classes.h"
#include "safety/shell_syntax.h"

namespace tessaron::mcp {
namespace {

/// By the words that the shell will see, so that neither quotes nor spacing decide.
bool covers_command(std::string_view prefix, std::string_view command) {
    if (!is_simple_command(command)) return false;
    const auto wanted = split_shell_words(prefix);
    const auto given = split_shell_words(command);
    if (wanted.size() != 1 || given.size() != 1 || wanted[0].words.empty()) return false;
    const ShellWords& want = wanted[0].words;
    const ShellWords& give = given[0].words;
    // Words are compared whole: "git log" covers "git log -n 5" but not "git logs".
    return give.size() >= want.size() && std::ranges::equal(want, give | std::views::take(want.size()));
}

bool covers_path(std::string_view prefix, std::string_view path) {
    if (!path.starts_with(prefix)) return false;
    const std::string rest = replace_all(path.substr(prefix.size()), "\\", "/");
    // Without this, "/srv/app" would cover "/srv/application"; it covers "/srv/app" itself and
    // "/srv/app/x".
    const bool below = rest.empty() || prefix.ends_with('/') || path[prefix.size()] == '/';
    // A ".." part could climb back out, as in "/srv/app/../x". Backslashes were turned into
    // slashes so that they separate parts here too.
    return below && std::ranges::count(split(rest, "/"), "..") == 0;
}

bool applies_to(const McpApprovedPattern& pattern, const McpCallTarget& target) {
    if (pattern.host_id) return pattern.host_id == target.host_id;
    return pattern.server && !target.server.empty() && *pattern.server == target.server;
}

}  // namespace

bool matches_approved_pattern(std::span<const McpApprovedPattern> patterns, const McpCallTarget& target,
                              std::string_view tool, std::string_view text, McpRiskLevel level) {
    text = trim(text);
    const auto covers = is_exec_tool(tool) ? covers_command : covers_path;
    return std::ranges::any_of(patterns, [&](const McpApprovedPattern& pattern) {
        const std::string_view prefix = trim(pattern.command_prefix);
        // A pattern stored without a level counts as medium, so it covers no high call.
        const bool applies = pattern.tool == tool && applies_to(pattern, target) &&
                             level <= pattern.risk_level.value_or(McpRiskLevel::medium);
        // Every path starts with an empty prefix, so a blank pattern must match nothing.
        return applies && !prefix.empty() && covers(prefix, text);
    });
}

}  // namespace tessaron::mcp
