/*
 * Transfers pay for their bytes out of one shared bucket: each round takes what is there, then
 * sleeps for the rest with the lock released, so that others can draw meanwhile.
 */
#include "sftp/transfer/rate_limiter.h"

namespace tessaron::sftp {

using Seconds = std::chrono::duration<double>;

Task<void> TransferRateLimiter::throttle_transfer(size_t bytes, uint64_t rate) {
    if (bytes == 0 || rate == 0) co_return ok();
    const double capacity = std::max<double>(rate / 2.0, bytes);
    for (double owed = bytes; (owed -= draw(owed, rate, capacity)) > 0;) {
        const Seconds wait(std::clamp(owed / rate, 0.002, 0.5));
        CO_TRY(co_await sleep_for(std::chrono::duration_cast<Duration>(wait)));
    }
    co_return ok();
}

double TransferRateLimiter::draw(double wanted, double rate, double capacity) {
    const auto bucket = bucket_.lock();
    const Clock::time_point now = Clock::now();
    // Each draw moves the stamp on, so a stretch of time is credited once, however many transfers
    // draw.
    const Seconds elapsed = now - std::exchange(bucket->stamp, now);
    const double available = std::min(capacity, bucket->tokens + elapsed.count() * rate);
    const double drawn = std::min(wanted, available);
    bucket->tokens = available - drawn;
    return drawn;
}

}  // namespace tessaron::sftp
