#pragma once

#include "base/clock.h"
#include "sftp/client_slot.h"
#include "sftp/protocol/window.h"
#include "sftp/remote_digest.h"
#include "sftp/transfer/control.h"
#include "sftp/transfer/limits.h"
#include "sftp/transfer/partial_file.h"
#include "sftp/transfer/plan.h"
#include "sftp/transfer/rate_limiter.h"
#include "sftp/transfer/task.h"

namespace tessaron::sftp {

/// What the files of one request share.
struct TransferRequest {
    std::string session_id;
    std::string server;  ///< The same for every session that reaches the same files.
    TransferDirection direction;
    ClientPtr client;      ///< The one that planned the request: jobs use it while it stays open.
    ClientSource clients;  ///< Where a job finds another once that one has closed.
    TransferLimits limits;
    TransferProgressSink sink;
    TransferRateLimiter& rate_limiter;
    PartialRecords& partials;
    std::shared_ptr<RemoteDigest> digest;
    SourceCheck source_check;  ///< uploads only
};

/// One file's transfer, with what is the same in both directions: pausing, pacing and reporting. Only `control` may
/// be used from outside its job.
class Transfer {
public:
    Transfer(std::shared_ptr<const TransferRequest> request, PlannedFile file);

    const std::string& id() const { return id_; }
    const TransferRequest& request() const { return *request_; }
    const PlannedFile& file() const { return file_; }
    TransferControl& control() { return control_; }

    /// The client of this job's attempt, set before it runs.
    Client& client() const { return *client_; }
    void use_client(ClientPtr client) { client_ = std::move(client); }

    /// How much to move between two looks at the pause switch and the speed limit; a fast link moves a batch.
    size_t step_size() const;
    Pacing pacing() const;

    void set_total(uint64_t total) { file_.size = total; }

    // The partial file: each of these blocks.
    /// Records the file that this job writes to, which holds `kept` bytes of `source` now.
    void own_partial(std::string path, const SourceState& source, std::pair<uint64_t, uint64_t> identity,
                     uint64_t kept);
    /// Records what is left in it for a later attempt, with its times as last seen. False when the record could not
    /// be kept, so that no later attempt would know the file as this program's.
    /// A remote one is told by `owners` as well, its owner and group, which take the file number's place.
    bool keep_partial(int64_t modified_ns, int64_t changed_ns = 0,
                      std::optional<std::pair<uint64_t, uint64_t>> owners = std::nullopt);
    /// The file is gone, into place or removed.
    void forget_partial();
    /// The record of the partial file of the destination, left by this job or an earlier one.
    std::optional<PartialRecord> recorded_partial() const { return request_->partials.find(destination_); }

    /// Fails when the source ended short of the size it was said to have.
    Result<void> check_whole() const;

    /// Starts the clock of an attempt that finds `kept` bytes at the destination.
    void begin_copy(uint64_t kept);
    /// The destination now holds `transferred` bytes.
    void arrived(uint64_t transferred) { transferred_ = transferred; }
    /// Pays for a step of `bytes`, and reports progress if it is time to.
    Task<void> end_step(size_t bytes);
    /// Reports the pause and waits for its end.
    Task<void> sit_out_pause();

    void report(TransferStatus status) const;
    void report_end(const Result<void>& outcome) const;

private:
    TransferTask record(TransferStatus status) const;

    const std::string id_;
    const std::shared_ptr<const TransferRequest> request_;
    PlannedFile file_;
    ClientPtr client_;
    const std::string destination_;
    std::optional<PartialRecord> partial_;
    TransferControl control_;
    uint64_t kept_ = 0;
    uint64_t transferred_ = 0;
    Stopwatch since_start_;
    Stopwatch since_report_;
};

/// Copies the file and moves it into place. Until that last step the destination stays as it was.
Task<void> run_upload_job(Transfer& transfer);
Task<void> run_download_job(Transfer& transfer);

}  // namespace tessaron::sftp
