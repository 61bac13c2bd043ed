#pragma once

#include <functional>
#include <memory>

#include "base/task.h"

namespace tessaron {

/// What a job does. The callable lives as long as its coroutine, so a coroutine lambda may capture.
using Work = std::move_only_function<Async<>()>;

/// A handle to a running coroutine, usable from any thread. Dropping it leaves the coroutine running.
class Job {
public:
    /// A job that has already ended.
    Job() = default;

    /// Starts `work` on `strand`, never inside this call. If it throws, that is reported and the process lives on.
    /// A job that starts `cancelled` still runs, but all its waits fail.
    static Job start(Strand strand, Work work, bool cancelled = false);

    void cancel() const;
    bool has_ended() const;
    /// Waits for the end; by then the work's captures have been released.
    Task<void> wait() const;
    /// Waits for the end even in a cancelled task.
    Async<> insist() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

/// Starts `work` on a strand of its own.
Job spawn(Work work);

/// Jobs that are stopped together, such as the connections of a listener. Usable from any thread.
class JobSet {
public:
    JobSet();

    Job spawn(Work work);
    Job start(Strand strand, Work work);

    /// Cancels the running jobs, and any that are started later.
    void cancel();
    size_t size() const;
    /// Waits until no job is running.
    Task<void> wait() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace tessaron
