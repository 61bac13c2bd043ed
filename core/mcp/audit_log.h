#pragma once

#include "storage/host_store.h"

#include <deque>
#include <vector>

#include "base/guarded.h"
#include "mcp/audit_chain.h"
#include "mcp/audit_entry.h"
#include "platform/file.h"

namespace tessaron::mcp {

/// The two files that writing one entry takes, opened before a call runs and held until its entry is written, so that
/// nothing opened meanwhile, in this program or another, can keep the entry from the disk.
class McpAuditReservation {
    friend class McpAuditLog;
    McpAuditReservation(platform::File lock, platform::File log) : lock_(std::move(lock)), log_(std::move(log)) {}

    platform::File lock_;
    platform::File log_;
};

/// The hash-chained log of tool calls in a data folder. The file is the only state, so any number of threads and
/// programs can keep one chain. Every call blocks, and none fails: verification is the way to find damage.
class McpAuditLog {
public:
    /// What the program keeps in `known` is masked by its values in every entry.
    explicit McpAuditLog(const Path& data_dir, SavedSecretSource known = {});

    /// Redacts the entry, links it to the file's last record and writes it, at a cost that does not grow with the log.
    /// Gives the entry as it is stored.
    McpAuditEntry append(McpAuditEntry entry);
    /// The same, through the files of `reservation`.
    McpAuditEntry append(McpAuditEntry entry, McpAuditReservation reservation);

    /// Writes the entry of a call that is about to run, and returns once it is on the disk. A call for which this fails
    /// must not run. Its outcome follows under the same id, through the same reservation.
    Result<McpAuditEntry> append_started(McpAuditEntry entry, McpAuditReservation& reservation);

    /// Fails, with the reason, when an entry could not be written now. A call must then not run.
    Result<McpAuditReservation> reserve() const;

    /// The last 500 calls, oldest first, less those older than `days` (0: of any age). A call that has its outcome
    /// written is listed by that entry alone.
    std::vector<McpAuditEntry> list_entries(uint32_t days) const;

    /// `whole` reads the file from its start. `new_lines` goes on from where the last check ended, while the file is
    /// the same one: quick enough for a status, but blind to a change made in place to what was checked before.
    enum class Reading { whole, new_lines };
    McpAuditChainReport verify_chain(Reading reading = Reading::whole) const;

    /// Drops the entries older than `days` (0: none) and chains the rest anew. A log that does not verify is left as it
    /// is, because a new chain would hide the damage. Ages are read from the order of the records and end at the
    /// newest, so that no setting of the clock drops what a steady clock would keep.
    void apply_retention(uint32_t days);

    void clear();
    /// The newest records whose rows fit in 64 MiB, oldest first: a log may be larger than the memory of the page
    /// that saves it. An export so cut opens with a row of the tool "audit_export" and the decision "truncated", with
    /// no hash, that tells how many entries and bytes were left out.
    std::string export_csv() const;

private:
    McpAuditEntry append_through(McpAuditEntry entry, McpAuditReservation* reservation);
    /// Keeps every other user of the log out until it is dropped. The lock has a file of its own because retention
    /// replaces the log's.
    platform::IoResult<platform::File> lock() const;
    platform::IoResult<platform::File> open_lock_file() const;
    /// Returns once the line is on the disk.
    Result<void> write_linked(McpAuditEntry& entry, McpAuditReservation* reservation);

    const Path path_;
    const SavedSecretSource known_;
    const Path lock_path_;
    /// What the disk has refused, so that it can at least be listed.
    Guarded<std::deque<McpAuditEntry>> unwritten_;
    /// How far the file was found whole, to go on from there.
    struct VerifiedPrefix {
        uint64_t device = 0;
        uint64_t node = 0;
        uint64_t offset = 0;
        AuditChainCheck check;
    };
    mutable Guarded<VerifiedPrefix> verified_;
};

}  // namespace tessaron::mcp
