#pragma once

#include <optional>

#include "base/result.h"

namespace tessaron {

struct DiagnosticsSummary {
    size_t saved_hosts = 0;
    size_t active_sessions = 0;
    bool mcp_enabled = false;
};

/// The text that a user may send to support: the program's identity, the end of the log and the latest crash reports,
/// all redacted. Blocks.
std::string build_diagnostics_report(const Path& data_dir, bool portable, std::optional<DiagnosticsSummary> summary);

}  // namespace tessaron
