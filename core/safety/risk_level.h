#pragma once

#include "base/enum_names.h"

namespace tessaron {

/// Ordered from lowest to highest.
enum class McpRiskLevel { low, medium, high, critical };
constexpr auto enum_names(McpRiskLevel) {
    return names("low", "medium", "high", "critical");
}

/// Levels never go down.
constexpr void raise_to(McpRiskLevel& level, McpRiskLevel least) {
    if (level < least) level = least;
}

}  // namespace tessaron
