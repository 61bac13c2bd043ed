#pragma once

#include <span>
#include <string_view>

#include "mcp/call_target.h"
#include "storage/mcp_settings.h"

namespace tessaron::mcp {

/// Whether a remembered approval covers `text`: the command of an exec tool, or the suggested pattern of any other.
/// A command must be a simple one whose words start with the pattern's words; a path must be the pattern's or lie
/// below it. A pattern covers only its own saved host, or without one its own server, and no call rated higher than
/// the one approved.
bool matches_approved_pattern(std::span<const McpApprovedPattern> patterns, const McpCallTarget& target,
                              std::string_view tool, std::string_view text, McpRiskLevel level);

}  // namespace tessaron::mcp
