/*
 * Runs tasks as jobs that can be cancelled, and waits until they have really ended before it
 * returns. Groups, child tasks and interruptible children all go through join, which hands the
 * caller's cancellation down and then waits on regardless. That last wait is what lets jobs refer
 * to variables in the caller's frame. The blocking helpers keep the same promise for plain
 * functions and for threads outside the runtime.
 */
#include "base/async.h"

#include <future>

#include "base/scope_exit.h"

namespace tessaron {
namespace {

Job start_child(Strand strand, Async<> child, bool cancelled = false) {
    return Job::start(std::move(strand), [child = std::move(child)]() mutable { return std::move(child); }, cancelled);
}

/// Waits for the jobs, passing a cancellation on to them.
Async<> join(const std::vector<Job>& jobs) {
    // wait() gives up when the caller is cancelled, insist() does not. One failed wait is enough
    // to cancel the whole list, and the second loop then sees each job to its end.
    for (const Job& job : jobs) {
        if (co_await job.wait()) continue;
        for (const Job& other : jobs) other.cancel();
        break;
    }
    for (const Job& job : jobs) co_await job.insist();
}

enum class Decider { first_failure, first_end };

Task<void> run_group(std::vector<Task<void>> tasks, Decider decider) {
    // A caller that is already cancelled starts none of the tasks.
    CO_TRY(co_await check_cancelled());
    const Strand strand = co_await asio::this_coro::executor;
    std::vector<Job> jobs;
    std::optional<Result<void>> decision;
    for (Task<void>& task : tasks) {
        jobs.push_back(Job::start(strand, [&]() -> Async<> {
            detail::Outcome<void> outcome;
            // Runs even if the task throws. The outcome is then empty, which counts as a failure,
            // and take() supplies a general error.
            const ScopeExit decide([&] {
                // The first decision stands. When one task fails with "refused", the others are
                // cancelled, and their own cancellation errors are ignored here.
                if (decision || (decider == Decider::first_failure && outcome.succeeded())) return;
                decision = outcome.take();
                for (const Job& job : jobs) job.cancel();
            });
            co_await outcome.of(std::move(task));
        }));
    }
    co_await join(jobs);
    // No decision means that each task of a when_all succeeded, or that the list was empty.
    co_return decision.value_or(ok());
}

std::vector<Task<void>> pair_of(Task<void> first, Task<void> second) {
    std::vector<Task<void>> tasks;
    tasks.push_back(std::move(first));
    tasks.push_back(std::move(second));
    return tasks;
}

}  // namespace

Task<void> when_all(std::vector<Task<void>> tasks) {
    return run_group(std::move(tasks), Decider::first_failure);
}

Task<void> when_both(Task<void> first, Task<void> second) {
    return when_all(pair_of(std::move(first), std::move(second)));
}

Task<void> race(std::vector<Task<void>> tasks) {
    return run_group(std::move(tasks), Decider::first_end);
}

Task<void> race(Task<void> first, Task<void> second) {
    return race(pair_of(std::move(first), std::move(second)));
}

Async<> detail::run_child(Strand strand, Async<> child) {
    // A cancelled caller still starts the child, but as a cancelled job. Returning early would
    // leave the child's outcome unfilled, and callers such as run_on would report an internal
    // error in place of the cancellation.
    const bool cancelled = !co_await check_cancelled();
    const std::vector jobs{start_child(std::move(strand), std::move(child), cancelled)};
    co_await join(jobs);
}

Async<> detail::run_child_shielded(Async<> child) {
    const Job job = start_child(co_await asio::this_coro::executor, std::move(child));
    // No cancel() is passed on here, so the child does not notice that the caller was cancelled.
    co_await job.insist();
}

Async<bool> detail::run_child_until(Task<void> interruption, Async<> child) {
    const Strand strand = co_await asio::this_coro::executor;
    bool interrupted = false;
    const bool cancelled = !co_await check_cancelled();
    const std::vector jobs{start_child(strand, std::move(child), cancelled)};
    const Job watcher = Job::start(strand, [&]() -> Async<> {
        // An interruption that fails, as it does when the watcher is cancelled, leaves the child
        // alone. So does one that comes after the child has ended.
        if (!co_await std::move(interruption) || jobs.front().has_ended()) co_return;
        interrupted = true;
        jobs.front().cancel();
    });
    co_await join(jobs);
    // The watcher refers to `interrupted` and `jobs`, so it too must end before this frame goes.
    watcher.cancel();
    co_await watcher.insist();
    co_return interrupted;
}

Async<> detail::run_blocking(std::move_only_function<void()> work) {
    Event done;
    std::exception_ptr thrown;
    post_blocking([&] {
        try {
            work();
        } catch (...) {
            // The exception is carried back to the waiting coroutine, since nothing on the pool's
            // thread could handle it. It is stored before done.set(), which makes it visible to
            // the code after the wait.
            thrown = std::current_exception();
        }
        done.set();
    });
    co_await done.insist();
    if (thrown) std::rethrow_exception(thrown);
}

void detail::run_and_block(Async<> work) {
    std::promise<void> promise;
    const std::future<void> ended = promise.get_future();
    spawn([&work, promise = std::move(promise)]() mutable -> Async<> {
        // Releases the blocked thread even if the work throws; without it, ended.wait() would
        // never return.
        const ScopeExit release([&] { promise.set_value(); });
        co_await std::move(work);
    });
    ended.wait();
}

}  // namespace tessaron
