#pragma once

#include <mutex>
#include <utility>

namespace tessaron {

/// A value that can be reached only under its mutex. Never keep the lock across a `co_await`.
template <class T>
class Guarded {
public:
    template <class Value>
    class Lock {
    public:
        Lock(std::mutex& mutex, Value& value) : lock_(mutex), value_(value) {}
        Value* operator->() const { return &value_; }
        Value& operator*() const { return value_; }

    private:
        std::lock_guard<std::mutex> lock_;
        Value& value_;
    };

    Guarded() = default;
    explicit Guarded(T value) : value_(std::move(value)) {}

    Lock<T> lock() { return {mutex_, value_}; }
    Lock<const T> lock() const { return {mutex_, value_}; }
    T copy() const { return *lock(); }

private:
    mutable std::mutex mutex_;
    T value_{};
};

}  // namespace tessaron
