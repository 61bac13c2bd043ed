#include "mcp/audit_log.h"

#include <algorithm>
#include <unordered_set>

#include "base/clock.h"
#include "base/files.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "base/utf8.h"
#include "mcp/audit_chain.h"
#include "mcp/audit_csv.h"
#include "mcp/tool_classes.h"
#include "platform/file_system.h"
#include "safety/redact.h"
#include "storage/file_names.h"

namespace tessaron::mcp {
namespace {

using platform::File;
using platform::OpenMode;

constexpr size_t most_listed = 500;
constexpr size_t longest_text = 4096;
/// The summary of an exec tool holds the whole command that ran, which the tools keep below this.
constexpr size_t longest_summary = 5 << 20;
/// Beyond any record, whose longest field is the summary.
constexpr size_t longest_line = 64 << 20;
/// A listing reads no more than this from the end of the log, however long its entries are.
constexpr uint64_t longest_tail = 64 << 20;
constexpr platform::OpenOptions owner_only{platform::Access::owner_only};

/// An agent or a server wrote `text`. It must be UTF-8 before it is hashed, or it would not read back the same.
void make_storable(std::string& text, size_t longest = longest_text) {
    text = std::string(first_chars(redact_secrets(utf8_lossy(text)), longest));
}

void make_entry_storable(McpAuditEntry& entry) {
    for (std::string* text : {&entry.tool, &entry.client_name, &entry.host_label}) make_storable(*text);
    make_storable(entry.summary, is_exec_tool(entry.tool) ? longest_summary : longest_text);
    if (entry.error) make_storable(*entry.error);
}

/// A call that ran has its entry from before it ran, and the outcome after. The later stands for both.
void keep_last_of_each_call(std::vector<McpAuditEntry>& entries) {
    std::unordered_set<std::string> seen;
    std::vector<McpAuditEntry> kept;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (seen.insert(entry->id).second) kept.push_back(std::move(*entry));
    }
    std::ranges::reverse(kept);
    entries = std::move(kept);
}

int64_t cutoff_ms(uint32_t days) {
    return days == 0 ? std::numeric_limits<int64_t>::min() : unix_millis() - int64_t{days} * 86'400'000;
}

/// The last `count` records or more, from as short an end of the file as holds them.
Result<std::vector<McpAuditEntry>> read_tail(const File& file, size_t count) {
    const uint64_t size = TRY(file.size());
    for (uint64_t window = count * 2048;; window *= 4) {
        const uint64_t start = size - std::min(size, window);
        std::string text(size - start, '\0');
        text.resize(TRY(file.read_at(start, text)));
        if (start > 0) text.erase(0, text.find('\n'));
        auto entries = parse_audit_entries(text);
        if (entries.size() >= count || start == 0 || window >= longest_tail) return entries;
    }
}

/// Adds the whole line or nothing, and never to the end of a line that a crash has cut off.
Result<void> append_line(File& file, const std::string& line) {
    const uint64_t size = TRY(file.size());
    char last = '\n';
    if (size > 0) TRY(file.read_at(size - 1, {&last, 1}));
    const auto written = file.write(last == '\n' ? line : '\n' + line);
    if (written) return ok();
    std::ignore = file.truncate(size);
    return fail(written.error());
}

/// The log to add to. A link whose target is missing, as on a disk that is not mounted, would have a new log made
/// where it leads, apart from the old one; a device or a pipe would take the entries and keep none.
Result<File> open_for_append(const Path& path) {
    const Result<void> found = with_context(check_regular_file(path), "refusing to write {}", path);
    if (!found && !is_missing_file(found.error())) return fail(found.error());
    return with_context(File::open(path, OpenMode::append, owner_only), "failed opening {}", path);
}

}  // namespace

McpAuditLog::McpAuditLog(const Path& data_dir)
    : path_(data_dir / audit_log_file), lock_path_(data_dir / ".mcp_audit.lock") {}

McpAuditEntry McpAuditLog::append(McpAuditEntry entry) {
    return append_through(std::move(entry), nullptr);
}

McpAuditEntry McpAuditLog::append(McpAuditEntry entry, McpAuditReservation reservation) {
    return append_through(std::move(entry), &reservation);
}

Result<McpAuditEntry> McpAuditLog::append_started(McpAuditEntry entry, McpAuditReservation& reservation) {
    make_entry_storable(entry);
    TRY(write_linked(entry, &reservation));
    return entry;
}

Result<McpAuditReservation> McpAuditLog::reserve() const {
    TRY(platform::create_folders(path_.parent_path()));
    File lock = TRY(open_lock_file());
    File log = TRY(open_for_append(path_));
    return McpAuditReservation(std::move(lock), std::move(log));
}

McpAuditEntry McpAuditLog::append_through(McpAuditEntry entry, McpAuditReservation* reservation) {
    make_entry_storable(entry);
    if (const auto written = write_linked(entry, reservation); !written) {
        log_warn("tessaron_core::mcp", "failed writing the MCP audit log: {}", written.error());
        const auto unwritten = unwritten_.lock();
        link_audit_entry(entry, unwritten->empty() ? genesis_hash : unwritten->back().entry_hash);
        if (unwritten->size() == most_listed) unwritten->pop_front();
        unwritten->push_back(entry);
    }
    return entry;
}

std::vector<McpAuditEntry> McpAuditLog::list_entries(uint32_t days) const {
    std::vector<McpAuditEntry> entries;
    if (const auto held = lock(); const auto file = File::open(path_, OpenMode::read)) {
        // Every call has at most two entries.
        entries = read_tail(*file, 2 * most_listed).value_or(std::vector<McpAuditEntry>());
    }
    if (const auto unwritten = unwritten_.copy(); !unwritten.empty()) {
        entries.insert(entries.end(), unwritten.begin(), unwritten.end());
        std::ranges::stable_sort(entries, {}, &McpAuditEntry::timestamp_ms);
    }
    keep_last_of_each_call(entries);
    if (entries.size() > most_listed) entries.erase(entries.begin(), entries.end() - most_listed);
    std::erase_if(entries, [cutoff = cutoff_ms(days)](const auto& entry) { return entry.timestamp_ms < cutoff; });
    return entries;
}

McpAuditChainReport McpAuditLog::verify_chain() const {
    const auto held = lock();
    const auto file = File::open(path_, OpenMode::read);
    if (!file && file.error() == std::errc::no_such_file_or_directory) return McpAuditChainReport{};
    const auto status = file ? file->status() : std::unexpected(file.error());
    if (!status || !status->is_file()) return McpAuditChainReport{false, 0, 0};
    // Read in pieces: a log may be far larger than the memory it would take whole.
    AuditChainCheck check;
    std::string piece(1 << 20, '\0');
    std::string line;
    for (uint64_t offset = 0;;) {
        const auto read = file->read_at(offset, piece);
        if (!read) check.break_here();
        if (!read || *read == 0) break;
        offset += *read;
        std::string_view rest(piece.data(), *read);
        for (size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
            line.append(rest.substr(0, end));
            if (!check.add(line)) return check.report();
            line.clear();
            rest.remove_prefix(end + 1);
        }
        line.append(rest);
        if (line.size() > longest_line) {
            check.break_here();
            break;
        }
    }
    check.add(line);
    return check.report();
}

void McpAuditLog::apply_retention(uint32_t days) {
    if (days == 0) return;
    const auto held = lock();
    const std::string text = read_all().value_or("");
    auto entries = parse_audit_entries(text);
    const auto is_old = [cutoff = cutoff_ms(days)](const McpAuditEntry& entry) { return entry.timestamp_ms < cutoff; };
    if (std::erase_if(entries, is_old) == 0 || !verify_audit_chain(text).valid) return;

    std::string kept;
    std::string_view head = genesis_hash;
    for (McpAuditEntry& entry : entries) {
        kept += link_audit_entry(entry, head);
        head = entry.entry_hash;
    }
    std::ignore = write_file_atomic(path_, kept);
}

void McpAuditLog::clear() {
    const auto held = lock();
    unwritten_.lock()->clear();
    std::ignore = platform::remove_file(path_);
}

std::string McpAuditLog::export_csv() const {
    const auto held = lock();
    return audit_csv(parse_audit_entries(read_all().value_or("")));
}

platform::IoResult<File> McpAuditLog::open_lock_file() const {
    return File::open(lock_path_, OpenMode::append, owner_only);
}

platform::IoResult<File> McpAuditLog::lock() const {
    auto file = open_lock_file();
    if (!file) return file;
    if (const auto locked = file->lock(); !locked) return std::unexpected(locked.error());
    return file;
}

platform::IoResult<std::string> McpAuditLog::read_all() const {
    auto text = platform::read_file(path_);
    if (!text && text.error() == std::errc::no_such_file_or_directory) return "";
    return text;
}

Result<void> McpAuditLog::write_linked(McpAuditEntry& entry, McpAuditReservation* reservation) {
    TRY(platform::create_folders(path_.parent_path()));
    std::optional<File> held;
    if (reservation) {
        TRY(reservation->lock_.lock());
    } else {
        held = TRY(lock());
    }
    const ScopeExit release([&] {
        if (reservation) reservation->lock_.unlock();
    });
    // Retention may have put a new file in place of the one reserved, or clearing have removed it.
    const auto reserved_status = reservation ? reservation->log_.status() : platform::IoResult<platform::FileStatus>();
    const auto current_status = platform::file_status(path_);
    const bool still_reserved =
        reservation && reserved_status && current_status && reserved_status->is_same_file(*current_status);
    std::optional<File> opened;
    if (!still_reserved) opened = TRY(open_for_append(path_));
    File& file = still_reserved ? reservation->log_ : *opened;
    const auto tail = TRY(read_tail(file, 1));
    TRY(with_context(append_line(file, link_audit_entry(entry, tail.empty() ? genesis_hash : tail.back().entry_hash)),
                     "failed writing {}", path_));
    TRY(with_context(file.sync(), "failed writing {}", path_));
    return ok();
}

}  // namespace tessaron::mcp
