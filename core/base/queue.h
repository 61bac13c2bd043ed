#pragma once

#include <deque>
#include <optional>

#include "base/condition.h"

namespace tessaron {

/// A bounded queue between tasks or threads.
template <class T>
class Queue {
public:
    explicit Queue(size_t capacity) : capacity_(capacity) {}

    /// False when the queue is full or closed.
    bool try_push(T item) {
        return condition_.update([&] { return add(item); });
    }

    /// Waits for room. Fails when the queue is closed.
    Task<void> push(T item) {
        bool added = false;
        CO_TRY(co_await condition_.wait_until([&] { return (added = add(item)) || closed_; }));
        if (!added) co_return fail("queue closed");
        condition_.notify_all();
        co_return ok();
    }

    /// The next item, or none once the queue is closed and empty.
    Task<std::optional<T>> pop() {
        std::optional<T> item;
        CO_TRY(co_await condition_.wait_until([&] {
            if (items_.empty()) return closed_;
            item.emplace(std::move(items_.front()));
            items_.pop_front();
            return true;
        }));
        condition_.notify_all();
        co_return item;
    }

    void close() {
        condition_.update([this] { closed_ = true; });
    }

private:
    bool add(T& item) {
        if (closed_ || items_.size() >= capacity_) return false;
        items_.push_back(std::move(item));
        return true;
    }

    Condition condition_;
    const size_t capacity_;
    std::deque<T> items_;
    bool closed_ = false;
};

}  // namespace tessaron
