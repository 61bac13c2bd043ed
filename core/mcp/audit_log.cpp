#include "mcp/audit_log.h"

#include <algorithm>
#include <unordered_set>

#include "base/clock.h"
#include "base/files.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/uuid.h"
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
/// An export holds the newest records up to this much text, and leaves out older ones.
constexpr size_t longest_export = 64 << 20;

/// The row that opens an export cut to its newest `longest_export` bytes of rows.
McpAuditEntry export_cut_note(uint64_t entries, uint64_t bytes, int64_t newest_left_out) {
    return {.timestamp_ms = newest_left_out,
            .tool = "audit_export",
            .summary = fmt::format("本导出只含审计日志最新的 {} MiB：更早的 {} 条记录（{:.1f} MiB）未导出",
                                   longest_export >> 20, entries, static_cast<double>(bytes) / (1 << 20)),
            .ok = false,
            .error = fmt::format("export cut: {} earlier entries ({} bytes of rows) left out", entries, bytes),
            .decision = "truncated"};
}
constexpr platform::OpenOptions owner_only{platform::Access::owner_only};

/// An agent or a server wrote `text`. It must be UTF-8 before it is hashed, or it would not read back the same.
/// The values of `known` are masked whatever their form: a saved password in a command line, typed or echoed.
void make_storable(std::string& text, std::span<const std::string_view> known, size_t longest = longest_text) {
    text = std::string(first_chars(redact_secrets(mask_known_secrets(utf8_lossy(text), known)), longest));
}

void make_entry_storable(McpAuditEntry& entry, const SavedSecretSource& source) {
    const auto secrets = source ? source() : nullptr;
    std::vector<std::string_view> known;
    if (secrets) {
        for (const Secret& secret : *secrets) known.emplace_back(secret.text());
    }
    for (std::string* text : {&entry.tool, &entry.client_name, &entry.host_label}) make_storable(*text, known);
    make_storable(entry.summary, known, is_exec_tool(entry.tool) ? longest_summary : longest_text);
    if (entry.error) make_storable(*entry.error, known);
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

/// Now, on a clock that setting the time while the program runs does not move.
int64_t steady_now_ms() {
    static const int64_t started_wall = unix_millis();
    static const Stopwatch since_start;
    return started_wall + int64_t(since_start.millis());
}

/// The records are in the order they were written, so each is at least as old as the one before it, whatever its
/// own time says: a clock set back while it was written makes it look older than it is. Its age is counted from the
/// latest time of it and every record before it. And the window ends at the newest record, never later: a clock set
/// ahead does not age a log that nothing has been added to since.
class AuditAges {
public:
    explicit AuditAges(uint32_t days) : days_(days) {}

    /// Takes the records oldest first; gives each one's time as counted.
    int64_t counted(const McpAuditEntry& entry) {
        latest_ = std::max(latest_, entry.timestamp_ms);
        return latest_;
    }

    /// Once every record has been counted: the time before which a record is out of the window.
    int64_t cutoff() const {
        constexpr int64_t earliest = std::numeric_limits<int64_t>::min();
        const int64_t window = int64_t{days_} * 86'400'000;
        const int64_t newest = std::min(steady_now_ms(), latest_);
        // An empty log, or times near the start of the scale, put nothing out of the window.
        if (days_ == 0 || newest < earliest + window) return earliest;
        return newest - window;
    }

private:
    const uint32_t days_;
    int64_t latest_ = std::numeric_limits<int64_t>::min();
};

/// Calls `take` with each line of the file, without its line feed, and `last` with what follows the last line feed,
/// holding a bounded piece at a time. False when the file cannot be read or a line is too long to be a record.
/// From `*from` to `end`, which moves `*from` past each whole line taken.
bool read_lines(const File& file, const std::function<bool(std::string_view)>& take,
                const std::function<void(std::string_view)>& last = {}, uint64_t* from = nullptr,
                uint64_t end = std::numeric_limits<uint64_t>::max()) {
    std::string piece(1 << 20, '\0');
    std::string line;
    for (uint64_t offset = from ? *from : 0; offset < end;) {
        const auto read = file.read_at(offset, std::span(piece).first(std::min<uint64_t>(piece.size(), end - offset)));
        if (!read) return false;
        if (*read == 0) break;
        offset += *read;
        std::string_view rest(piece.data(), *read);
        for (size_t stop = rest.find('\n'); stop != std::string_view::npos; stop = rest.find('\n')) {
            line.append(rest.substr(0, stop));
            if (from) *from += line.size() + 1;
            if (!take(line)) return true;
            line.clear();
            rest.remove_prefix(stop + 1);
        }
        line.append(rest);
        if (line.size() > longest_line) return false;
    }
    if (last) last(line);
    return true;
}

/// A line that a write cut short: it is no record at all. A whole record that only lacks its line feed is kept.
bool is_torn(std::string_view tail) {
    return !is_blank(tail) && parse_audit_entries(tail).empty();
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

/// The torn end of a write that a crash cut off, set aside in a file beside the log with a note in the program's log,
/// so that the chain goes on from the last whole record. A whole record that lacks only its line feed gets it.
Result<void> set_aside_torn_end(File& file, const Path& log) {
    const uint64_t size = TRY(file.size());
    char last = '\n';
    if (size > 0) TRY(file.read_at(size - 1, {&last, 1}));
    if (last == '\n') return ok();
    const uint64_t start = size - std::min<uint64_t>(size, longest_line);
    std::string tail(size - start, '\0');
    tail.resize(TRY(file.read_at(start, tail)));
    const size_t line_start = tail.rfind('\n') == std::string::npos ? 0 : tail.rfind('\n') + 1;
    if (line_start == 0 && start > 0) return fail("the last line of {} is longer than any record", log);
    tail.erase(0, line_start);
    if (!is_torn(tail)) return with_context(file.write("\n"), "failed writing {}", log);
    const Path aside = log.parent_path() / (platform::path_to_utf8(log.filename()) + ".torn");
    auto kept = TRY(with_context(File::open(aside, OpenMode::append, owner_only), "failed opening {}", aside));
    TRY(with_context(kept.write(tail + '\n'), "failed writing {}", aside));
    TRY(with_context(kept.sync(), "failed writing {}", aside));
    TRY(with_context(file.truncate(start + line_start), "failed writing {}", log));
    log_warn("tessaron_core::mcp",
             "the last line of {} was cut off by an earlier write ({} bytes); it is kept in {}, and the chain goes on "
             "from the record before it",
             log, tail.size(), aside);
    return ok();
}

/// The log to add to. A link whose target is missing, as on a disk that is not mounted, would have a new log made
/// where it leads, apart from the old one; a device or a pipe would take the entries and keep none.
Result<File> open_for_append(const Path& path) {
    const Result<void> found = with_context(check_regular_file(path), "refusing to write {}", path);
    if (!found && !is_missing_file(found.error())) return fail(found.error());
    return with_context(File::open(path, OpenMode::append, owner_only), "failed opening {}", path);
}

}  // namespace

McpAuditLog::McpAuditLog(const Path& data_dir, SavedSecretSource known)
    : path_(data_dir / audit_log_file), known_(std::move(known)), lock_path_(data_dir / ".mcp_audit.lock") {}

McpAuditEntry McpAuditLog::append(McpAuditEntry entry) {
    return append_through(std::move(entry), nullptr);
}

McpAuditEntry McpAuditLog::append(McpAuditEntry entry, McpAuditReservation reservation) {
    return append_through(std::move(entry), &reservation);
}

Result<McpAuditEntry> McpAuditLog::append_started(McpAuditEntry entry, McpAuditReservation& reservation) {
    make_entry_storable(entry, known_);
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
    make_entry_storable(entry, known_);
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
    // Aged as retention ages them, so that a clock set ahead does not hide what retention keeps.
    AuditAges ages(days);
    std::vector<int64_t> counted;
    for (const McpAuditEntry& entry : entries) counted.push_back(ages.counted(entry));
    const int64_t cutoff = ages.cutoff();
    std::vector<McpAuditEntry> inside;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (counted[i] >= cutoff) inside.push_back(std::move(entries[i]));
    }
    keep_last_of_each_call(inside);
    if (inside.size() > most_listed) inside.erase(inside.begin(), inside.end() - most_listed);
    return inside;
}

McpAuditChainReport McpAuditLog::verify_chain(Reading reading) const {
    std::optional<File> file;
    platform::FileStatus status;
    {
        // The lock only while the file is opened: later appends go past the end read here, and retention and
        // clearing put another file in its place, so a long check keeps no call waiting.
        const auto held = lock();
        auto opened = File::open(path_, OpenMode::read);
        if (!opened && opened.error() == std::errc::no_such_file_or_directory) return McpAuditChainReport{};
        const auto found = opened ? opened->status() : std::unexpected(opened.error());
        if (!found || !found->is_file()) return McpAuditChainReport{false, 0, 0};
        file = *std::move(opened);
        status = *found;
    }
    // What was checked before need not be read again while the file is the same one, only longer.
    VerifiedPrefix prefix = verified_.copy();
    if (reading == Reading::whole || !(prefix.node != 0 && prefix.device == status.device &&
                                       prefix.node == status.node && prefix.offset <= status.size)) {
        prefix = {.device = status.device, .node = status.node};
    }
    AuditChainCheck& check = prefix.check;
    std::optional<AuditChainCheck> with_tail;
    const bool read = read_lines(
        *file, [&](std::string_view line) { return check.add(line); },
        [&](std::string_view tail) {
            // The torn end of a write that a crash cut off is no tampering; the next entry sets it aside. It may also
            // be an entry that is being written now, which the next check reads again.
            with_tail = check;
            if (!is_torn(tail)) with_tail->add(tail);
        },
        &prefix.offset, status.size);
    if (!with_tail) with_tail = check;
    if (!read) with_tail->break_here();
    *verified_.lock() = std::move(prefix);
    return with_tail->report();
}

void McpAuditLog::apply_retention(uint32_t days) {
    if (days == 0) return;
    const auto held = lock();
    const auto file = File::open(path_, OpenMode::read);
    if (!file) return;
    // First the chain and the window, a line at a time: a log may be far larger than the memory it would take.
    AuditChainCheck check;
    AuditAges ages(days);
    std::optional<int64_t> oldest;
    const auto count = [&](std::string_view line) {
        for (const McpAuditEntry& entry : parse_audit_entries(line)) {
            const int64_t counted = ages.counted(entry);
            if (!oldest) oldest = counted;
        }
        return check.add(line);
    };
    const bool read = read_lines(*file, count, [&](std::string_view tail) {
        if (!is_torn(tail)) count(tail);
    });
    if (!read || !check.report().valid) return;  // a new chain would hide the damage
    const int64_t cutoff = ages.cutoff();
    // The ages only grow along the file, so the first record tells whether any is out of the window.
    if (!oldest || *oldest >= cutoff) return;

    // Then the records inside the window, chained anew, into a file that replaces the log once it is whole.
    const Path temporary = path_.parent_path() / fmt::format(".{}.{}.tmp", audit_log_file, new_uuid());
    ScopeExit remove_temporary([&] { std::ignore = platform::remove_file(temporary); });
    auto kept = File::open(temporary, OpenMode::create_new, owner_only);
    if (!kept) return;
    AuditAges recount(days);
    std::string head(genesis_hash);
    std::string batch;
    bool removed = false, written = true;
    const auto keep = [&](std::string_view line) {
        for (McpAuditEntry& entry : parse_audit_entries(line)) {
            if (recount.counted(entry) < cutoff) {
                removed = true;
                continue;
            }
            batch += link_audit_entry(entry, head);
            head = entry.entry_hash;
        }
        if (batch.size() >= (1 << 20)) written = written && kept->write(std::exchange(batch, {})).has_value();
        return written;
    };
    const bool copied = read_lines(*file, keep, [&](std::string_view tail) {
        if (!is_torn(tail)) keep(tail);
    });
    if (!copied || !removed || !written || !kept->write(batch) || !kept->sync_and_close()) return;
    if (platform::replace_file(temporary, path_)) {
        remove_temporary.dismiss();
        std::ignore = platform::sync_folder(path_.parent_path());
    }
}

void McpAuditLog::clear() {
    const auto held = lock();
    unwritten_.lock()->clear();
    std::ignore = platform::remove_file(path_);
}

std::string McpAuditLog::export_csv() const {
    const auto held = lock();
    const auto file = File::open(path_, OpenMode::read);
    if (!file) return audit_csv({});
    // The newest rows that fit, read a line at a time: a log may be far larger than the memory it would take.
    std::deque<std::string> rows;
    size_t bytes = 0;
    uint64_t left_out = 0, left_out_bytes = 0;
    int64_t newest_left_out = 0;
    const size_t header = audit_csv({}).size();
    std::deque<int64_t> times;
    const auto take = [&](std::string_view line) {
        for (const McpAuditEntry& entry : parse_audit_entries(line)) {
            std::string row = audit_csv(std::span(&entry, 1)).substr(header);
            bytes += row.size();
            rows.push_back(std::move(row));
            times.push_back(entry.timestamp_ms);
            while (bytes > longest_export && rows.size() > 1) {
                bytes -= rows.front().size();
                ++left_out;
                left_out_bytes += rows.front().size();
                newest_left_out = times.front();
                rows.pop_front();
                times.pop_front();
            }
        }
        return true;
    };
    read_lines(*file, take, [&](std::string_view tail) { take(tail); });
    std::string csv = audit_csv({});
    // A cut export says so in its first row, which is no entry of the log: it has no hash.
    if (left_out > 0) {
        const McpAuditEntry note = export_cut_note(left_out, left_out_bytes, newest_left_out);
        csv += audit_csv(std::span(&note, 1)).substr(header);
    }
    csv.reserve(csv.size() + bytes);
    for (const std::string& row : rows) csv += row;
    return csv;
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
    TRY(set_aside_torn_end(file, path_));
    const auto tail = TRY(read_tail(file, 1));
    TRY(with_context(append_line(file, link_audit_entry(entry, tail.empty() ? genesis_hash : tail.back().entry_hash)),
                     "failed writing {}", path_));
    TRY(with_context(file.sync(), "failed writing {}", path_));
    return ok();
}

}  // namespace tessaron::mcp
