/*
 * Runs coroutines on strands behind shared handles, and groups them so that they can be cancelled
 * and awaited together. A started job shares one state with its handles; starting and cancelling
 * it are posted to its strand, so the signal and its flags need no lock. In a set, each job takes
 * itself out of the map as it ends, which is what waiting for an empty set relies on.
 */
#include "base/job.h"

#include <map>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>

#include "base/condition.h"
#include "base/log.h"
#include "base/runtime.h"
#include "base/scope_exit.h"

namespace tessaron {

struct Job::State {
    explicit State(Strand job_strand) : strand(std::move(job_strand)) {}

    static Async<> run(std::shared_ptr<State> self, Work work) {
        // Cancellation then reaches the work as the failure of what it waits for, not as a throw
        // from `co_await` itself.
        co_await asio::this_coro::throw_if_cancelled(false);
        self->running = true;
        // An emit before the coroutine runs could find no handler in the slot, so an earlier
        // cancel left only the flag and is delivered here.
        if (self->cancelled) self->signal.emit(asio::cancellation_type::terminal);
        try {
            co_await work();
        } catch (...) {
            report_exception(std::current_exception());
        }
        self->running = false;
        work = nullptr;
        self->ended.set();
    }

    void cancel() {
        cancelled = true;
        if (running) signal.emit(asio::cancellation_type::terminal);
    }

    const Strand strand;
    Event ended;
    // Used on the strand only.
    asio::cancellation_signal signal;
    bool running = false;
    bool cancelled = false;
};

Job Job::start(Strand strand, Work work, bool cancelled) {
    Job job;
    job.state_ = std::make_shared<State>(std::move(strand));
    job.state_->cancelled = cancelled;
    asio::post(job.state_->strand, [state = job.state_, work = std::move(work)]() mutable {
        asio::co_spawn(state->strand, State::run(state, std::move(work)),
                       asio::bind_cancellation_slot(state->signal.slot(), [state](const std::exception_ptr&) {}));
    });
    return job;
}

void Job::cancel() const {
    if (state_) asio::post(state_->strand, [state = state_] { state->cancel(); });
}

bool Job::has_ended() const {
    return !state_ || state_->ended.is_set();
}

Task<void> Job::wait() const {
    // The copy keeps the state alive through the wait, even if the handle goes meanwhile.
    if (const auto state = state_) co_return co_await state->ended.wait();
    co_return ok();
}

Async<> Job::insist() const {
    if (const auto state = state_) co_await state->ended.insist();
}

Job spawn(Work work) {
    return Job::start(new_strand(), std::move(work));
}

struct JobSet::State {
    Condition condition;
    std::map<uint64_t, Job> jobs;
    uint64_t next_id = 0;
    bool cancelled = false;
};

JobSet::JobSet() : state_(std::make_shared<State>()) {}

Job JobSet::spawn(Work work) {
    return start(new_strand(), std::move(work));
}

Job JobSet::start(Strand strand, Work work) {
    // The flag is read in the update that adds the job: after an earlier cancel the job starts
    // cancelled, and a later one finds it in the map.
    return state_->condition.update([&] {
        const uint64_t id = state_->next_id++;
        auto member = [state = state_, id, work = std::move(work)]() mutable -> Async<> {
            // Runs on a throw too, which then goes on to `Job::State::run` to be reported. The
            // captures go first, as erasing the last job may end a `wait`.
            const ScopeExit leave([&] {
                work = nullptr;
                state->condition.update([&] { state->jobs.erase(id); });
            });
            co_await work();
        };
        return state_->jobs[id] = Job::start(std::move(strand), std::move(member), state_->cancelled);
    });
}

void JobSet::cancel() {
    state_->condition.update([this] {
        state_->cancelled = true;
        // This only posts, so no job's code runs inside the update; the jobs stay in the map until
        // they end.
        for (const auto& [id, job] : state_->jobs) job.cancel();
    });
}

size_t JobSet::size() const {
    return state_->condition.read([this] { return state_->jobs.size(); });
}

Task<void> JobSet::wait() const {
    const auto state = state_;
    co_return co_await state->condition.wait_until([&] { return state->jobs.empty(); });
}

}  // namespace tessaron
