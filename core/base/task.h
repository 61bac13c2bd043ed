#pragma once

#include <chrono>
#include <tuple>
#include <utility>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/result.h"

// Every coroutine runs on a strand. Cancellation throws nothing and is sticky: once a task is cancelled, each of its
// waits fails at once with CoreError::cancelled(), and the error travels up like any other.

namespace tessaron {

namespace asio = boost::asio;
using namespace std::chrono_literals;

/// A coroutine that cannot fail.
template <class T = void>
using Async = asio::awaitable<T>;

/// A coroutine that can. It starts when awaited, so what it takes by reference must outlive the wait.
/// A Task<void> ends with `co_return ok();`.
template <class T>
using Task = Async<Result<T>>;

/// An executor whose coroutines never run at the same time.
using Strand = asio::any_io_executor;

using Duration = std::chrono::steady_clock::duration;

/// Fails when the current task has been cancelled.
Task<void> check_cancelled();

Task<void> sleep_for(Duration duration);

/// Lets the other coroutines of the strand run: for loops whose waits may all be ready at once.
Task<void> yield_now();

/// The completion token for `io`.
inline constexpr asio::as_tuple_t<asio::use_awaitable_t<>> as_task;

/// An Asio operation as a Task: `co_await io(socket.async_connect(endpoint, as_task))`.
Task<void> io(Async<std::tuple<boost::system::error_code>> operation);

template <class T>
Task<T> io(Async<std::tuple<boost::system::error_code, T>> operation) {
    CO_TRY(co_await check_cancelled());
    auto [error, value] = co_await std::move(operation);
    if (error) co_return fail(error);
    co_return std::move(value);
}

}  // namespace tessaron
