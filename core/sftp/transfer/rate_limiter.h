#pragma once

#include "base/guarded.h"
#include "base/task.h"

namespace tessaron::sftp {

/// The token bucket that all transfers draw from. It saves up half a second's worth at most.
class TransferRateLimiter {
public:
    /// Waits until `bytes` have been paid for at `rate` bytes per second; 0 is no limit.
    Task<void> throttle_transfer(size_t bytes, uint64_t rate);

private:
    using Clock = std::chrono::steady_clock;

    struct Bucket {
        double tokens = 0;
        Clock::time_point stamp = Clock::now();
    };

    /// Takes as much of `wanted` as there is.
    double draw(double wanted, double rate, double capacity);

    Guarded<Bucket> bucket_;
};

}  // namespace tessaron::sftp
