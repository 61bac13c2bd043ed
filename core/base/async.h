#pragma once

#include <optional>
#include <vector>

#include "base/condition.h"
#include "base/job.h"
#include "base/runtime.h"

// Ways to run tasks. None of them returns before the tasks it was given have ended, so those may refer to the
// caller's variables, and cancelling the caller cancels them.

namespace tessaron {

namespace detail {

/// Where a child task leaves its result. Empty afterwards only if the task threw.
template <class T>
class Outcome {
public:
    Async<> of(Task<T> task) { result_.emplace(co_await std::move(task)); }
    bool succeeded() const { return result_ && *result_; }
    Result<T> take() { return result_ ? *std::move(result_) : fail("internal error; see the log"); }

private:
    std::optional<Result<T>> result_;
};

Async<> run_child(Strand strand, Async<> child);
Async<> run_child_shielded(Async<> child);
/// Runs `child`, cancelling it if `interruption` succeeds first. Tells whether that happened.
Async<bool> run_child_until(Task<void> interruption, Async<> child);
Async<> run_blocking(std::move_only_function<void()> work);
void run_and_block(Async<> work);

}  // namespace detail

/// Runs `task` on another strand and comes back with its result.
template <class T>
Task<T> run_on(Strand strand, Task<T> task) {
    detail::Outcome<T> outcome;
    co_await detail::run_child(std::move(strand), outcome.of(std::move(task)));
    co_return outcome.take();
}

/// Runs `task` to its end even in a cancelled task: for clean-up, which must bound its own waits.
template <class T>
Task<T> shielded(Task<T> task) {
    detail::Outcome<T> outcome;
    co_await detail::run_child_shielded(outcome.of(std::move(task)));
    co_return outcome.take();
}

/// Cancels `task` when `interruption` succeeds first (`event.wait()`, say), and then fails with `error`.
/// A success that comes at the same moment is kept, and so is the task's own word on its cancellation, which may say
/// more of what it left (such as a command that may still run).
template <class T>
Task<T> until(Task<void> interruption, Task<T> task, CoreError error = CoreError::cancelled()) {
    detail::Outcome<T> outcome;
    const bool interrupted = co_await detail::run_child_until(std::move(interruption), outcome.of(std::move(task)));
    if (interrupted && !outcome.succeeded()) {
        Result<T> own = outcome.take();
        if (!own && own.error().is_cancelled() && error.is_cancelled() &&
            own.error().chain() != CoreError::cancelled().chain()) {
            co_return own;
        }
        co_return fail(std::move(error));
    }
    co_return outcome.take();
}

/// Cancels `task` after `limit`, and then fails with `message` and the code `timed_out`.
template <class T>
Task<T> with_timeout(Duration limit, Task<T> task, std::string message = "timed out") {
    return until(sleep_for(limit), std::move(task),
                 CoreError(std::move(message), std::make_error_code(std::errc::timed_out)));
}

/// Runs the tasks side by side on the current strand. The first failure cancels the others and is the result.
Task<void> when_all(std::vector<Task<void>> tasks);
Task<void> when_both(Task<void> first, Task<void> second);

/// Runs the tasks side by side on the current strand. The first to end cancels the others and gives the result.
Task<void> race(std::vector<Task<void>> tasks);
Task<void> race(Task<void> first, Task<void> second);

/// Runs `work` on the blocking pool. It is never abandoned, so it may capture by reference.
template <class Function, class T = std::invoke_result_t<Function&>>
Async<T> blocking(Function work) {
    if constexpr (std::is_void_v<T>) {
        co_await detail::run_blocking([&] { work(); });
    } else {
        std::optional<T> result;
        co_await detail::run_blocking([&] { result.emplace(work()); });
        co_return *std::move(result);
    }
}

/// For a call that may hang and cannot be interrupted: cancellation leaves it behind, so it must own what it uses.
/// `work` returns a Result.
template <class Function, class R = std::invoke_result_t<Function&>>
Async<R> abandonable_blocking(Function work) {
    auto result = std::make_shared<std::optional<R>>();
    const Job job = spawn(
        [result, work = std::move(work)]() mutable -> Async<> { result->emplace(co_await blocking(std::move(work))); });
    CO_TRY(co_await job.wait());
    if (!*result) co_return fail("internal error; see the log");
    co_return std::move(**result);
}

/// Runs `task` and blocks this thread, which must not be one of the pool's, until it ends. For `main` and tests.
template <class T>
Result<T> block_on(Task<T> task) {
    detail::Outcome<T> outcome;
    detail::run_and_block(outcome.of(std::move(task)));
    return outcome.take();
}

inline void block_on(Async<> work) {
    detail::run_and_block(std::move(work));
}

}  // namespace tessaron
