#include "sftp/transfer/transfer.h"

#include "base/log.h"
#include "base/paths.h"
#include "base/uuid.h"

namespace tessaron::sftp {
namespace {

constexpr Duration report_interval = 80ms;

}  // namespace

Transfer::Transfer(std::shared_ptr<const TransferRequest> request, PlannedFile file)
    : id_(new_uuid()), request_(std::move(request)), file_(std::move(file)) {}

size_t Transfer::step_size() const {
    const TransferLimits& limits = request_->limits;
    const uint64_t rate = limits.bytes_per_second;
    const size_t step = rate == 0 ? limits.chunk_bytes : std::clamp<uint64_t>(rate / 8, 1024, limits.chunk_bytes);
    return step - step % std::min(step, request_->client->largest_piece());  // in whole requests
}

Pacing Transfer::pacing() const {
    const size_t piece = std::min(step_size(), request_->client->largest_piece());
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
        task.speed_bps = static_cast<uint64_t>((transferred_ - kept_) / std::max(since_start_.seconds(), 0.05));
        request_->sink(task);
        since_report_ = {};
    }
    co_return co_await check_cancelled();
}

Task<void> Transfer::sit_out_pause() {
    report(TransferStatus::paused);
    return control_.wait_while_paused();
}

void Transfer::report(TransferStatus status) const {
    request_->sink(record(status));
}

void Transfer::report_end(const Result<void>& outcome) const {
    if (outcome) return report(TransferStatus::completed);
    TransferTask task = record(control_.is_cancelled() ? TransferStatus::cancelled : TransferStatus::failed);
    task.bytes_transferred = 0;
    task.total_bytes = file_.size;
    if (task.status == TransferStatus::failed) task.error = outcome.error().message();
    request_->sink(task);
}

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
