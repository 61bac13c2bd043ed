/*
 * Suspends coroutines until a predicate holds, and wakes them on a change or a cancellation. A
 * waiter joins the list under the same lock that guards the state; `update` takes the whole list,
 * and each woken coroutine joins again if its predicate still fails. `Event` is a flag on top of
 * this.
 */
#include "base/condition.h"

#include <atomic>

#include <boost/asio/post.hpp>

namespace tessaron {

/// One suspended coroutine. A change and a cancellation may race to wake it; the first wins.
class Condition::Waiter {
public:
    explicit Waiter(std::move_only_function<void()> resume) : resume_(std::move(resume)) {}

    void wake() {
        if (!woken_.exchange(true)) resume_();
    }

private:
    std::move_only_function<void()> resume_;
    std::atomic<bool> woken_ = false;
};

// `update` declares its `Wakeup` before the lock, so this runs after the unlocking and wakes
// nobody while the mutex is held.
Condition::Wakeup::~Wakeup() {
    for (const auto& waiter : waiters) waiter->wake();
}

Async<bool> Condition::ready_or_park(Predicate& ready, bool cancellable) {
    if (read(std::ref(ready))) co_return true;

    // The state may change before the coroutine is suspended, so it is tested again while joining the waiters.
    bool is_ready = false;
    std::shared_ptr<Waiter> waiter;
    const auto park = [&](auto handler) {
        auto slot = asio::get_associated_cancellation_slot(handler);
        waiter = std::make_shared<Waiter>([handler = std::move(handler)]() mutable {
            const auto strand = asio::get_associated_executor(handler);
            // Posted rather than called, because `wake` may run under the lock or on another
            // thread, while the coroutine must go on in its own strand.
            asio::post(strand, std::move(handler));
        });
        if (cancellable && slot.is_connected()) {
            slot.assign([parked = waiter.get()](asio::cancellation_type) { parked->wake(); });
        }
        const std::lock_guard lock(mutex_);
        // Test and joining share one locked section: a change comes either before the test, which
        // sees it, or after the joining, which it wakes.
        is_ready = ready();
        is_ready ? waiter->wake() : waiters_.push_back(waiter);
    };
    co_await asio::async_initiate<const asio::use_awaitable_t<>, void()>(park, asio::use_awaitable);

    // After a cancellation the waiter is still listed; after a change it is already gone and this
    // does nothing.
    read([&] { std::erase(waiters_, waiter); });
    // The result is handed on without another test, since `ready` may already have taken what it
    // found.
    co_return is_ready;
}

Task<void> Condition::wait_until(Predicate ready) {
    do {
        // Checked before each round, so a waiter woken by cancellation leaves here instead of
        // parking again.
        CO_TRY(co_await check_cancelled());
    } while (!co_await ready_or_park(ready, true));
    co_return ok();
}

Async<> Condition::insist_until(Predicate ready) {
    while (!co_await ready_or_park(ready, false)) {
    }
}

void Event::set() {
    condition_.update([this] { set_ = true; });
}

bool Event::is_set() const {
    return condition_.read([this] { return set_; });
}

Task<void> Event::wait() {
    return condition_.wait_until([this] { return set_; });
}

Async<> Event::insist() {
    return condition_.insist_until([this] { return set_; });
}

}  // namespace tessaron
