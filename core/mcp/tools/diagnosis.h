#pragma once

#include "base/json.h"
#include "ops/metrics/snapshot.h"

namespace tessaron::mcp {

/// The command that asks a host for its failed units, its last errors and its out-of-memory kills.
std::string diagnosis_command(uint64_t journal_lines);

/// The health report made of that command's output and, where there is one, a reading of the metrics.
json::Object diagnose(std::string_view output, const std::optional<ops::ServerMetricsSnapshot>& telemetry);

}  // namespace tessaron::mcp
