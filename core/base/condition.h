#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "base/task.h"

namespace tessaron {

/// A mutex and a condition variable for coroutines: guards some state that any thread may change and any task may
/// wait for. Every other waiting primitive is made of it.
class Condition {
public:
    using Predicate = std::move_only_function<bool()>;

    /// Runs `change` under the lock, then wakes every waiter.
    auto update(auto change) {
        Wakeup wakeup;
        const std::lock_guard lock(mutex_);
        wakeup.waiters.swap(waiters_);
        return change();
    }

    /// Runs `look` under the lock.
    auto read(auto look) const {
        const std::lock_guard lock(mutex_);
        return look();
    }

    /// For state that a strand guards instead of this lock.
    void notify_all() {
        update([] {});
    }

    /// Waits until `ready` holds. It runs under the lock, on the caller's strand, and may take what it finds.
    Task<void> wait_until(Predicate ready);

    /// The same, but deaf to cancellation: only for what is sure to happen soon.
    Async<> insist_until(Predicate ready);

private:
    class Waiter;
    struct Wakeup {
        std::vector<std::shared_ptr<Waiter>> waiters;
        ~Wakeup();
    };

    Async<bool> ready_or_park(Predicate& ready, bool cancellable);

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Waiter>> waiters_;
};

/// Something that happens once.
class Event {
public:
    void set();
    bool is_set() const;
    Task<void> wait();
    /// Waits even in a cancelled task.
    Async<> insist();

private:
    Condition condition_;
    bool set_ = false;
};

}  // namespace tessaron
