/*
 * Links audit records by hash, reads them back and checks the links. Each record's hash covers the
 * hash before it, so the caller passes the entry_hash of one record as prev_hash for the next.
 * Checking carries the expected hash from line to line and stops at the first that fails, while
 * plain reading skips lines that do not parse.
 */
#include "mcp/audit_chain.h"

#include "base/base64.h"
#include "base/text.h"
#include "crypto/digest.h"

namespace tessaron::mcp {
namespace {

/// What version 1 hashed. Its records still verify, but are no longer written.
std::string legacy_hash_text(const McpAuditEntry& e) {
    // The order and form of these fields are part of every stored hash; changing them would make
    // existing logs fail the check.
    return fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}", e.prev_hash, e.id, e.timestamp_ms, e.client_name,
                       e.host_id.value_or(""), e.host_label, e.tool, e.risk_level, e.decision,
                       e.approval_scope.value_or(""), e.summary, e.ok, e.duration_ms);
}

std::string audit_entry_hash(const McpAuditEntry& entry) {
    // Version 2 also covers the error text, and a missing error hashes like an empty one.
    return hex_encode(sha256(fmt::format("v2|{}|{}", legacy_hash_text(entry), entry.error.value_or(""))));
}

bool has_true_hash(const McpAuditEntry& entry) {
    return entry.entry_hash == audit_entry_hash(entry) ||
           entry.entry_hash == hex_encode(sha256(legacy_hash_text(entry)));
}

std::optional<McpAuditEntry> parse_line(std::string_view line) {
    line = trim(line);
    if (!line.starts_with('{')) return std::nullopt;
    auto entry = json::from_text<McpAuditEntry>(line);
    return entry ? std::optional(*std::move(entry)) : std::nullopt;
}

}  // namespace

std::string link_audit_entry(McpAuditEntry& entry, std::string_view prev_hash) {
    entry.prev_hash = prev_hash;
    // Must follow the line above, as the hash covers prev_hash.
    entry.entry_hash = audit_entry_hash(entry);
    return json::to_text(entry) + '\n';
}

std::vector<McpAuditEntry> parse_audit_entries(std::string_view text) {
    std::vector<McpAuditEntry> entries;
    for (const std::string_view line : split_lines(text)) {
        if (auto entry = parse_line(line)) entries.push_back(*std::move(entry));
    }
    return entries;
}

McpAuditChainReport verify_audit_chain(std::string_view text) {
    AuditChainCheck check;
    for (const std::string_view line : split_lines(text)) {
        if (!check.add(line)) break;
    }
    return check.report();
}

bool AuditChainCheck::add(std::string_view line) {
    if (broken_) return false;
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Blank lines neither break the chain nor count as records.
    if (is_blank(line)) return true;
    auto entry = parse_line(line);
    if (!entry || entry->prev_hash != expected_ || !has_true_hash(*entry)) {
        broken_ = true;
        return false;
    }
    expected_ = std::move(entry->entry_hash);
    ++count_;
    return true;
}

void AuditChainCheck::break_here() {
    broken_ = true;
}

McpAuditChainReport AuditChainCheck::report() const {
    // The count of good records is also the zero-based index of the bad one: after three that
    // pass, the fourth is at index 3.
    if (broken_) return {false, count_, count_};
    return {true, count_};
}

}  // namespace tessaron::mcp
