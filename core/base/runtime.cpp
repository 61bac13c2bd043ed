#include "base/runtime.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

#include "base/lane.h"
#include "base/log.h"

namespace tessaron {
namespace {

unsigned thread_count() {
    return std::clamp(std::thread::hardware_concurrency(), 2U, 8U);
}

/// Threads that share one queue of handlers.
class EventLoop {
public:
    explicit EventLoop(unsigned threads) : context_(static_cast<int>(threads)) {
        while (threads_.size() < threads) threads_.emplace_back([this] { run(); });
    }

    asio::io_context::executor_type executor() { return context_.get_executor(); }

    void stop() {
        context_.stop();
        threads_.clear();
    }

private:
    void run() {
        while (!context_.stopped()) {
            try {
                context_.run();
            } catch (...) {
                report_exception(std::current_exception());
            }
        }
    }

    asio::io_context context_;
    asio::executor_work_guard<asio::io_context::executor_type> keep_running_{context_.get_executor()};
    std::vector<std::jthread> threads_;
};

struct CoroutinePool : EventLoop {
    CoroutinePool() : EventLoop(thread_count()) {}
};

/// Loops of one thread each, which are handed out in turn.
class Lanes {
public:
    Lanes() {
        while (loops_.size() < thread_count()) loops_.emplace_back(1);
    }

    Strand next() { return loops_[handed_out_++ % loops_.size()].executor(); }

    void stop() {
        for (EventLoop& loop : loops_) loop.stop();
    }

private:
    std::deque<EventLoop> loops_;
    std::atomic<size_t> handed_out_ = 0;
};

/// Grows on demand, so that a few calls that hang (a name lookup, a dead network drive) hold up no others.
class BlockingPool {
public:
    void post(std::move_only_function<void()> work) {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
        if (++unfinished_ > threads_ && threads_ < max_threads) {
            ++threads_;
            std::thread([this] { run(); }).detach();
        }
        work_arrived_.notify_one();
    }

    /// Gives file writes the time to finish, without letting a hung call keep the process alive.
    void stop() {
        std::unique_lock lock(mutex_);
        all_finished_.wait_for(lock, 3s, [this] { return unfinished_ == 0; });
    }

private:
    static constexpr size_t max_threads = 64;

    [[noreturn]] void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_arrived_.wait(lock, [this] { return !queue_.empty(); });
            auto work = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            work();
            work = nullptr;
            lock.lock();
            if (--unfinished_ == 0) all_finished_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_arrived_;
    std::condition_variable all_finished_;
    std::deque<std::move_only_function<void()>> queue_;
    size_t unfinished_ = 0;
    size_t threads_ = 0;
};

/// The pools are never destroyed: sockets and timers may be released at any point of the exit.
template <class Pool>
Pool& pool() {
    static auto* const instance = new Pool;
    return *instance;
}

}  // namespace

Strand new_strand() {
    return asio::make_strand(pool<CoroutinePool>().executor());
}

Strand next_lane() {
    return pool<Lanes>().next();
}

void post_blocking(std::move_only_function<void()> work) {
    pool<BlockingPool>().post(std::move(work));
}

void stop_runtime() {
    pool<CoroutinePool>().stop();
    pool<Lanes>().stop();
    pool<BlockingPool>().stop();
}

}  // namespace tessaron
