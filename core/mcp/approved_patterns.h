#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "storage/mcp_settings.h"

namespace tessaron::mcp {

/// Whether a remembered approval covers `text`: the command of an exec tool, or the suggested pattern of any other.
/// A command must be a simple one that starts with the pattern's words; a path must be the pattern's or lie below it.
bool matches_approved_pattern(std::span<const McpApprovedPattern> patterns, const std::optional<std::string>& host_id,
                              std::string_view tool, std::string_view text);

}  // namespace tessaron::mcp
