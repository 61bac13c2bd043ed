/*
 * Names the temporary files that transfers write beside their destinations, remembers which ones
 * this program made, and picks the parts of a kept one to read back. The records live in a map
 * behind one lock: the constructor fills it from the records file, put and drop change it, and
 * save writes the whole map out again. put and drop let go of that lock before they call save,
 * which takes it itself.
 */
#include "sftp/transfer/partial_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <random>

#include "base/async.h"
#include "base/clock.h"
#include "base/files.h"
#include "base/log.h"
#include "base/record.h"
#include "base/utf8.h"

namespace tessaron::sftp {
namespace {

constexpr size_t longest_name = 255;
constexpr uint64_t most_records_file = 8 * 1024 * 1024;
constexpr size_t sample_size = 4096;
constexpr size_t edge_size = 64 * 1024;
constexpr size_t inner_samples = 8;

struct RecordsFile {
    std::vector<PartialRecord> partials;

    void keys(auto& key) { key("partials", partials); }
};

// Only the name is ever cut, not the marker or the suffix. With no marker, a name of up to 241
// bytes fits beside the 14 of the suffix; a longer one keeps at most its first 200, and the hash
// of the full name tells apart two that start alike.
std::string with_suffix(std::string_view name, std::string_view marker) {
    if (name.size() + marker.size() + partial_suffix.size() <= longest_name) {
        return fmt::format("{}{}{}", name, marker, partial_suffix);
    }
    return fmt::format("{}~{:016x}{}{}", first_bytes(name, 200), std::hash<std::string_view>()(name), marker,
                       partial_suffix);
}

}  // namespace

std::string partial_name(std::string_view name) {
    return with_suffix(name, "");
}

std::string other_partial_name(std::string_view name, uint32_t attempt) {
    std::random_device random;
    // The random part is drawn anew at each call: 0x1a2b3c4d with attempt 2 gives the marker
    // '.1a2b3c4d2'.
    return with_suffix(name, fmt::format(".{:08x}{}", random(), attempt));
}

PartialRecords::PartialRecords(Path file) : file_(std::move(file)) {
    load();
}

void PartialRecords::load() {
    if (file_.empty()) return;
    Result<std::string> text = read_text_file(file_, most_records_file);
    if (!text) {
        if (!is_missing_file(text.error())) log_warn("tessaron_core::sftp", "{}", text.error());
        return;
    }
    Result<RecordsFile> read = json::from_text<RecordsFile>(*text);
    if (!read) return log_warn("tessaron_core::sftp", "ignoring '{}': {}", file_, read.error());
    const auto state = state_.lock();
    for (PartialRecord& record : read->partials) {
        state->on_disk.insert(record.destination);
        // Copied out first, as the record is moved in the next call. Of two records with one
        // destination the later wins.
        std::string key = record.destination;
        state->records.insert_or_assign(std::move(key), std::move(record));
    }
}

std::optional<PartialRecord> PartialRecords::find(const std::string& destination) const {
    const auto state = state_.lock();
    const auto found = state->records.find(destination);
    if (found == state->records.end()) return std::nullopt;
    return found->second;
}

bool PartialRecords::put(PartialRecord record, bool keep) {
    record.updated = unix_seconds();
    {
        const auto state = state_.lock();
        std::string key = record.destination;
        state->records.insert_or_assign(std::move(key), std::move(record));
        // This also trims a longer list that load took from the file.
        while (state->records.size() > most_records) {
            state->records.erase(
                std::ranges::min_element(state->records, {}, [](const auto& entry) { return entry.second.updated; }));
        }
    }
    // Without `keep` nothing is written now, but the next save writes this record along with the
    // rest.
    return !keep || save();
}

void PartialRecords::drop(const std::string& destination) {
    bool was_on_disk = false;
    {
        const auto state = state_.lock();
        state->records.erase(destination);
        was_on_disk = state->on_disk.contains(destination);
    }
    if (was_on_disk) save();
}

bool PartialRecords::save() {
    if (file_.empty()) return true;
    // One writer at a time, each with the latest state, so that an older one never lands last.
    const std::lock_guard saving(saving_);
    RecordsFile contents;
    {
        // Held for the copying alone, so that find does not wait for the disk.
        const auto state = state_.lock();
        state->on_disk.clear();
        for (const auto& [key, record] : state->records) {
            contents.partials.push_back(record);
            state->on_disk.insert(key);
        }
    }
    const Result<void> written = write_file_atomic(file_, json::to_text(contents, json::Style::pretty));
    if (!written) log_warn("tessaron_core::sftp", "failed saving '{}': {}", file_, written.error());
    return written.has_value();
}

std::vector<std::pair<uint64_t, size_t>> sample_ranges(uint64_t kept) {
    std::vector<std::pair<uint64_t, size_t>> ranges;
    const auto add = [&](uint64_t offset, uint64_t size) {
        if (size > 0) ranges.emplace_back(offset, static_cast<size_t>(size));
    };
    // Up to 131072 bytes the two ends would meet or overlap, so one range covers it all; 0 bytes
    // give no range.
    if (kept <= 2 * edge_size) {
        add(0, kept);
        return ranges;
    }
    add(0, edge_size);
    add(kept - edge_size, edge_size);
    std::random_device seed;
    std::mt19937_64 random(seed());
    // Keeps a sample clear of both ends: for 200000 bytes the offsets run from 65536 to 130368,
    // and the last sample stops at 134464, where the end range starts.
    std::uniform_int_distribution<uint64_t> place(edge_size, kept - edge_size - sample_size);
    for (size_t i = 0; i < inner_samples && kept >= 2 * edge_size + sample_size; ++i) add(place(random), sample_size);
    return ranges;
}

}  // namespace tessaron::sftp
