/*
 * Turns a named request with JSON arguments into one call and one reply. `dispatch` finds and
 * binds the command, then answers at once on the caller's thread, queues it behind the earlier
 * work of its pane, or spawns it freely. Both spawned kinds go through `run` and live in
 * `running_`, the set that `shut_down` waits for before the application's clean-up and the end of
 * the runtime.
 */
#include "app/dispatcher.h"

#include "app/app.h"
#include "base/async.h"
#include "base/log.h"
#include "session/core.h"

namespace tessaron {
namespace {

constexpr Duration cancellation_limit = 2s;

// Call it from inside a catch block only, since it takes the exception from
// `std::current_exception()`.
Failure report_failure(const Command& command) {
    report_exception(std::current_exception());
    return fail("command {} failed unexpectedly; see the log", command.name);
}

}  // namespace

Dispatcher::Dispatcher(App& app, CommandTable table) : app_(app), table_(std::move(table)) {}

void Dispatcher::dispatch(std::string_view name, const json::Value& arguments, Reply reply) {
    const Command* command = table_.find(name);
    if (!command) return reply(fail("Command {} not found", name));
    auto call = command->bind(*command, arguments);
    if (!call) return reply(fail(call.error()));

    if (call->at_once) {
        // The inner lambda settles the result first, so `reply` runs outside the try: an exception
        // from the reply itself cannot lead to a second reply.
        return reply([&]() -> CommandResult {
            try {
                TRY(admit(*command));
                return call->at_once(app_);
            } catch (...) {
                return report_failure(*command);
            }
        }());
    }

    // The job outlives this call, so it owns the bound call and the reply. `command` still points
    // into `table_`, so the dispatcher must outlive its jobs.
    Work work = [this, command, call = *std::move(call), reply = std::move(reply)]() mutable {
        return run(*command, std::move(call), std::move(reply));
    };
    if (command->rules.in_order) {
        run_in_lane(json::to_text(json::member(arguments, "paneId")), std::move(work));
    } else {
        running_.spawn(std::move(work));
    }
}

Async<> Dispatcher::run(const Command& command, Command::Call call, Reply reply) {
    CommandResult result;
    try {
        // The vault is checked when the command's turn comes, so one that waited in a lane is
        // refused if the vault was locked meanwhile.
        const auto admitted = admit(command);
        result = admitted ? co_await call.as_task(app_) : fail(admitted.error());
    } catch (...) {
        result = report_failure(command);
    }
    reply(std::move(result));
}

void Dispatcher::run_in_lane(const std::string& lane, Work work) {
    // Held until `end.job` is set: two callers cannot take the same predecessor, and a job that
    // ends quickly cannot erase the entry while `end` still refers to it.
    const auto lanes = lanes_.lock();
    LaneEnd& end = (*lanes)[lane];
    // The serial tells the last job to remove the lane. With A as 1 and B as 2, A ends, finds 2
    // and leaves the entry; B finds its own 2 and erases it.
    auto in_turn = [this, lane, serial = ++end.serial, previous = end.job,
                    work = std::move(work)]() mutable -> Async<> {
        co_await previous.insist();
        co_await work();
        const auto open_lanes = lanes_.lock();
        if (open_lanes->at(lane).serial == serial) open_lanes->erase(lane);
    };
    end.job = running_.spawn(std::move(in_turn));
}

Result<void> Dispatcher::admit(const Command& command) {
    return command.rules.vault_guard ? app_.core().vault().ensure_vault_unlocked() : ok();
}

void Dispatcher::shut_down(Duration grace) {
    // Cancels only when the grace runs out. With a grace of 5s, the jobs hold up the clean-up for
    // about 7s at most.
    if (!block_on(with_timeout(grace, running_.wait()))) {
        running_.cancel();
        if (!block_on(with_timeout(cancellation_limit, running_.wait()))) {
            log_warn("tessaron", "{} commands were still running at exit", running_.size());
        }
    }
    block_on(app_.shutdown());
    stop_runtime();
}

}  // namespace tessaron
