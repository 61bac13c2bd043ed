/*
 * Holds the audit record and the result of checking a chain of them, each with a keys method that
 * ties its fields to their JSON names.
 */
#pragma once

#include <optional>
#include <string>

#include "base/record.h"

namespace tessaron::mcp {

/// One tool call in the audit log.
struct McpAuditEntry {
    // Not unique in the log: the entries written before and after a call ran share it, and a
    // listing keeps the later.
    std::string id;
    int64_t timestamp_ms = 0;
    std::string tool;
    std::string summary;
    bool ok = false;
    std::optional<std::string> error;
    uint64_t duration_ms = 0;
    std::string client_name;
    std::optional<std::string> host_id;
    std::string host_label;
    std::string risk_level;
    std::string decision;
    std::optional<std::string> approval_scope;
    // The entry_hash of the record before, or genesis_hash for the first.
    std::string prev_hash;
    std::string entry_hash;

    void keys(auto& key) {
        key("id", id, json::required);
        key("timestampMs", timestamp_ms, json::required);
        key("tool", tool, json::required);
        key("summary", summary, json::required);
        key("ok", ok, json::required);
        key("error", error);
        key("durationMs", duration_ms, json::required);
        key("clientName", client_name);
        key("hostId", host_id);
        key("hostLabel", host_label);
        key("riskLevel", risk_level);
        key("decision", decision);
        key("approvalScope", approval_scope);
        key("prevHash", prev_hash);
        key("entryHash", entry_hash);
    }
};

struct McpAuditChainReport {
    bool valid = true;
    uint64_t count = 0;  ///< the lines that passed
    // Set only when the chain is broken: the zero-based place of the first bad record, blank lines
    // not counted, and so equal to count.
    std::optional<uint64_t> broken_index;

    void keys(auto& key) {
        key("valid", valid);
        key("count", count);
        key("brokenIndex", broken_index);
    }
};

}  // namespace tessaron::mcp
