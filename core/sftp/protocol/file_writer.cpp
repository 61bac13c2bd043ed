/*
 * Writes a remote file through a window of unacknowledged WRITE requests. `write` sends pieces at
 * `next_offset_`, and `confirm_oldest` checks the replies in the same order and moves `confirmed_`
 * forward. The bytes between these two offsets are those whose fate is not yet known.
 */
#include "sftp/protocol/file_writer.h"

#include "sftp/protocol/error.h"

namespace tessaron::sftp {

FileWriter::FileWriter(RemoteHandle file, uint64_t offset, Pacing pacing)
    : file_(std::move(file)), piece_(pacing.piece), window_(pacing), next_offset_(offset), confirmed_(offset) {}

Task<void> FileWriter::write(std::string_view data) {
    while (!data.empty()) {
        // Also collects replies that are already there, so that a refusal comes to light before
        // more is sent.
        while (!unconfirmed_.empty() && (!window_.has_room() || unconfirmed_.front().pending->has_arrived())) {
            CO_TRY(co_await confirm_oldest());
        }
        const std::string_view piece = data.substr(0, piece_);
        unconfirmed_.push_back({piece.size(), file_.send(PacketType::write, next_offset_, piece)});
        window_.sent(piece.size());
        next_offset_ += piece.size();
        data.remove_prefix(piece.size());
    }
    co_return ok();
}

Task<void> FileWriter::flush() {
    while (!unconfirmed_.empty()) CO_TRY(co_await confirm_oldest());
    co_return ok();
}

Task<void> FileWriter::finish() {
    CO_TRY(co_await flush());
    co_return co_await file_.close();
}

Task<void> FileWriter::abandon() {
    // A write may have been refused and a later one taken, so only the confirmed part is kept.
    if (confirmed_ == next_offset_) co_return ok();
    // With 64 KiB confirmed and 160 KiB sent, the file is set back to 64 KiB.
    co_return co_await expect_ok(file_.send(PacketType::fsetstat, Attributes{.size = confirmed_}));
}

Task<void> FileWriter::confirm_oldest() {
    const Piece piece = unconfirmed_.front();
    const Result<void> written = co_await expect_ok(piece.pending);
    if (failed_with(written, Status::failure)) {
        // Version 3 has no status for a full disk or an exceeded quota.
        const std::string& reason = written.error().message();
        co_return fail(status_error(Status::failure, fmt::format("{} (is the remote disk full?)", reason)));
    }
    CO_TRY(written);
    // Reached only on success, so `confirmed_` stops before the first refused piece, even if later
    // ones were accepted.
    unconfirmed_.pop_front();
    window_.answered(piece.size, piece.pending->latency());
    confirmed_ += piece.size;
    co_return ok();
}

}  // namespace tessaron::sftp
