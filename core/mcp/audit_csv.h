#pragma once

#include <span>

#include "mcp/audit_entry.h"

namespace tessaron::mcp {

/// The entries for a spreadsheet, with a byte-order mark and a header. No cell can be taken for a formula.
std::string audit_csv(std::span<const McpAuditEntry> entries);

}  // namespace tessaron::mcp
