#pragma once

#include "base/condition.h"
#include "base/job.h"

namespace tessaron::sftp {

/// The switches of one transfer, usable from any thread. Cancelling is final.
class TransferControl {
public:
    /// Names the job that a cancellation stops, even one that came first.
    void attach(Job job) {
        condition_.update([&] {
            job_ = std::move(job);
            if (cancelled_) job_.cancel();
        });
    }

    void cancel() {
        condition_.update([this] {
            cancelled_ = true;
            job_.cancel();
        });
    }

    void set_paused(bool paused) {
        condition_.update([&] { paused_ = paused; });
    }

    bool is_cancelled() const {
        return condition_.read([this] { return cancelled_; });
    }

    bool is_paused() const {
        return condition_.read([this] { return paused_; });
    }

    Task<void> wait_cancelled() {
        return condition_.wait_until([this] { return cancelled_; });
    }

    Task<void> wait_while_paused() {
        return condition_.wait_until([this] { return !paused_; });
    }

private:
    Condition condition_;
    Job job_;
    bool cancelled_ = false;
    bool paused_ = false;
};

}  // namespace tessaron::sftp
