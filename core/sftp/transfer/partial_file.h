#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/guarded.h"
#include "base/result.h"
#include "base/task.h"
#include "platform/file.h"
#include "sftp/protocol/remote_handle.h"

// A transfer writes beside its destination and renames when the file is whole. What an interrupted one leaves behind
// is a gap-free start of the source, from which the next one may go on: but only when this program wrote that file
// for this very source, and only once the digests of that start on both sides have proved it (remote_digest.h).

namespace tessaron::sftp {

inline constexpr std::string_view partial_suffix = ".tessaron.part";

/// The name with the suffix, shortened where that would be too long for a file system.
std::string partial_name(std::string_view name);
/// The name to use when another file holds the usual one: `attempt` picks one of many.
std::string other_partial_name(std::string_view name, uint32_t attempt);

/// What a source was when a transfer began. What a side cannot tell is 0, and 0 matches only 0.
struct SourceState {
    uint64_t size = 0;
    int64_t modified_ns = 0;
    int64_t changed_ns = 0;
    uint64_t device = 0;
    uint64_t node = 0;

    bool operator==(const SourceState&) const = default;

    void keys(auto& key) {
        key("size", size);
        key("modifiedNs", modified_ns);
        key("changedNs", changed_ns);
        key("device", device);
        key("node", node);
    }
};

/// A partial file that this program made, and what it knew of it when it last let go.
struct PartialRecord {
    std::string destination;  ///< The key: the direction, the server and the destination path.
    std::string partial;      ///< Its path: remote text, or the local path as UTF-8.
    SourceState source;
    uint64_t written = 0;  ///< The most that was ever in it. A file that holds more is another's.
    // The partial's own identity. A local one is told by its file number; a remote one by its owner and group in
    // these two fields, and by its time of change.
    uint64_t device = 0;
    uint64_t node = 0;
    int64_t modified_ns = 0;  ///< When it was last let go; 0 when the program ended first.
    int64_t changed_ns = 0;   ///< A local one's time of change then, which nobody can set back; 0 where unknown.
    int64_t updated = 0;      ///< Seconds since 1970, to drop the oldest beyond the bound.

    void keys(auto& key) {
        key("destination", destination);
        key("partial", partial);
        key("source", source);
        key("written", written);
        key("device", device);
        key("node", node);
        key("modifiedNs", modified_ns);
        key("changedNs", changed_ns);
        key("updated", updated);
    }
};

/// The partial files this program made, kept in one file of the data folder. Usable from any thread; each call that
/// writes blocks.
class PartialRecords {
public:
    /// An empty path keeps them in memory only.
    explicit PartialRecords(Path file);

    std::optional<PartialRecord> find(const std::string& destination) const;
    /// `keep` writes it to the file at once, for a partial that should outlive the program: false when that failed.
    bool put(PartialRecord record, bool keep);
    /// Writes the file only when it held the record.
    void drop(const std::string& destination);

    static constexpr size_t most_records = 4096;

private:
    void load();
    bool save();

    struct State {
        std::map<std::string, PartialRecord> records;
        std::set<std::string> on_disk;  ///< The keys that the file holds.
    };

    const Path file_;
    Guarded<State> state_;
    std::mutex saving_;
};

/// Offsets and lengths in the first `kept` bytes that an upload reads back: both ends, where a torn write shows first,
/// and some places between, drawn at random.
std::vector<std::pair<uint64_t, size_t>> sample_ranges(uint64_t kept);

}  // namespace tessaron::sftp
