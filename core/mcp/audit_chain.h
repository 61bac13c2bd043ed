#pragma once

#include <string_view>
#include <vector>

#include "mcp/audit_entry.h"

// The text of the audit log: one record a line, each holding a hash over its content and the hash before it.

namespace tessaron::mcp {

/// What the first record links to.
inline constexpr std::string_view genesis_hash = "0000000000000000000000000000000000000000000000000000000000000000";

/// Fills in both hashes, and gives the record's line with its line feed.
std::string link_audit_entry(McpAuditEntry& entry, std::string_view prev_hash);

/// The records in `text`, without its malformed lines.
std::vector<McpAuditEntry> parse_audit_entries(std::string_view text);

McpAuditChainReport verify_audit_chain(std::string_view text);

/// Follows the chain a line at a time, so that a log need not be held whole to be checked.
class AuditChainCheck {
public:
    /// Takes the next line, without its line feed. False once the chain is broken; later lines change nothing.
    bool add(std::string_view line);
    /// Breaks the chain at the next record, as at a line too long to be one.
    void break_here();
    McpAuditChainReport report() const;

private:
    std::string expected_{genesis_hash};
    uint64_t count_ = 0;
    bool broken_ = false;
};

}  // namespace tessaron::mcp
