/*
 * Keeps the progress of one file's copy, paces it, reports it and records its partial file for a
 * later attempt. A job records the partial file and starts the clock; after each step it says what
 * has arrived, pays the shared rate limiter and reports if enough time has passed. The record is
 * kept under the destination, not the task's id, so a later job can find it.
 */
#include "sftp/transfer/transfer.h"

#include "base/log.h"
#include "base/paths.h"
#include "base/uuid.h"
#include "platform/path.h"

namespace tessaron::sftp {
namespace {

constexpr Duration report_interval = 80ms;
/// Smaller partial files are recorded on disk only when a transfer stops early: a crash costs little of them.
constexpr uint64_t smallest_kept_at_start = 1024 * 1024;

// Names the server and not the session, so that another session that reaches the same files finds
// the record.
std::string destination_key(const TransferRequest& request, const PlannedFile& file) {
    if (request.direction == TransferDirection::upload) return fmt::format("upload {} {}", request.server, file.remote);
    return fmt::format("download {}", platform::path_to_utf8(file.local.lexically_normal()));
}

}  // namespace

Transfer::Transfer(std::shared_ptr<const TransferRequest> request, PlannedFile file)
    : id_(new_uuid()),
      request_(std::move(request)),
      file_(std::move(file)),
      destination_(destination_key(*request_, file_)) {}

void Transfer::own_partial(std::string path, const SourceState& source, std::pair<uint64_t, uint64_t> identity,
                           uint64_t kept) {
    // How far the copy will get is not known yet, so `written` starts as the source's whole size:
    // after a crash, a partial file of any length up to that still fits its record.
    partial_ = PartialRecord{
        .destination = destination_,
        .partial = std::move(path),
        .source = source,
        .written = std::max(kept, source.size),
        .device = identity.first,
        .node = identity.second,
    };
    request_->partials.put(*partial_, source.size >= smallest_kept_at_start);
}

bool Transfer::keep_partial(int64_t modified_ns, int64_t changed_ns,
                            std::optional<std::pair<uint64_t, uint64_t>> owners) {
    if (!partial_) return false;
    if (owners) std::tie(partial_->device, partial_->node) = *owners;
    partial_->written = transferred_;
    partial_->modified_ns = modified_ns;
    partial_->changed_ns = changed_ns;
    return request_->partials.put(*partial_, true);
}

void Transfer::forget_partial() {
    // A job that recorded no partial file leaves an earlier job's record for this destination
    // alone.
    if (partial_) request_->partials.drop(destination_);
}

Result<void> Transfer::check_whole() const {
    // A source that gave more than its stated size passes; only a short one fails.
    if (transferred_ >= file_.size) return ok();
    return fail("'{}' ended after {} of the {} bytes it was said to hold; the {} bytes missing were not copied",
                request_->direction == TransferDirection::upload ? path_text(file_.local) : file_.remote, transferred_,
                file_.size, file_.size - transferred_);
}

size_t Transfer::step_size() const {
    const TransferLimits& limits = request_->limits;
    const uint64_t rate = limits.bytes_per_second;
    // A limit of 80000 bytes per second gives steps of 10000, about eight a second, where
    // `chunk_bytes` allows that much.
    const size_t step = rate == 0 ? limits.chunk_bytes : std::clamp<uint64_t>(rate / 8, 1024, limits.chunk_bytes);
    // With pieces of 32768, a step of 100000 becomes 98304; one smaller than a piece stays as it
    // is, not rounded down to 0.
    return step - step % std::min(step, client_->largest_piece());  // in whole requests
}

Pacing Transfer::pacing() const {
    const size_t piece = std::min(step_size(), client_->largest_piece());
    const uint64_t rate = request_->limits.bytes_per_second;
    return {piece, rate == 0 ? largest_window : std::clamp<uint64_t>(rate / 2, piece, largest_window)};
}

void Transfer::begin_copy(uint64_t kept) {
    kept_ = transferred_ = kept;
    since_start_ = since_report_ = {};
    if (kept == 0) return;
    log_info("tessaron_core::sftp", "Resuming SFTP {} '{}' from offset {} / {}", enum_name(request_->direction),
             display_path(file_.local.filename()), kept, file_.size);
}

Task<void> Transfer::end_step(size_t bytes) {
    CO_TRY(co_await request_->rate_limiter.throttle_transfer(bytes, request_->limits.bytes_per_second));
    if (since_report_.elapsed() >= report_interval) {
        TransferTask task = record(TransferStatus::running);
        // A copy started again from the beginning has moved less than the part it once kept.
        const uint64_t moved = transferred_ > kept_ ? transferred_ - kept_ : 0;
        // Resumed at 4000 and now at 10000 after 2 seconds, the speed is 3000: bytes kept from
        // before do not count.
        task.speed_bps = static_cast<uint64_t>(static_cast<double>(moved) / std::max(since_start_.seconds(), 0.05));
        request_->sink(task);
        since_report_ = {};
    }
    co_return co_await check_cancelled();
}

Task<void> Transfer::sit_out_pause() {
    report(TransferStatus::paused);
    CO_TRY(co_await control_.wait_while_paused());
    // The speed is that of the copying: time spent paused would drag it down long after the resume.
    kept_ = transferred_;
    since_start_ = since_report_ = {};
    co_return ok();
}

void Transfer::report(TransferStatus status) const {
    request_->sink(record(status));
}

void Transfer::report_end(const Result<void>& outcome) const {
    // The outcome is looked at before the cancel switch: a cancel that comes too late to stop the
    // job still ends as "completed".
    if (outcome) return report(TransferStatus::completed);
    TransferTask task = record(control_.is_cancelled() ? TransferStatus::cancelled : TransferStatus::failed);
    task.bytes_transferred = 0;
    task.total_bytes = file_.size;
    if (task.status == TransferStatus::failed) task.error = outcome.error().message();
    request_->sink(task);
}

// The total never falls below what has arrived: 120 bytes of a file said to hold 100 are reported
// as 120 of 120. Speed and error are left for the callers to fill in.
TransferTask Transfer::record(TransferStatus status) const {
    return {
        .task_id = id_,
        .session_id = request_->session_id,
        .direction = request_->direction,
        .local_path = path_text(file_.local),
        .remote_path = file_.remote,
        .file_name = path_text(file_.local.filename()),
        .bytes_transferred = transferred_,
        .total_bytes = std::max(transferred_, file_.size),
        .status = status,
    };
}

}  // namespace tessaron::sftp
