/*
 * Turns Asio waits into tasks that report errors as values, with cancellation checked around them.
 */
#include "base/task.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

namespace tessaron {

Task<void> check_cancelled() {
    const auto state = co_await asio::this_coro::cancellation_state;
    if (state.cancelled() != asio::cancellation_type::none) co_return fail(CoreError::cancelled());
    co_return ok();
}

Task<void> sleep_for(Duration duration) {
    asio::steady_timer timer(co_await asio::this_coro::executor, duration);
    co_return co_await io(timer.async_wait(as_task));
}

Task<void> yield_now() {
    co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
    co_return co_await check_cancelled();
}

Task<void> io(Async<std::tuple<boost::system::error_code>> operation) {
    // The operation starts only when awaited, so a task that is already cancelled fails here
    // without starting it.
    CO_TRY(co_await check_cancelled());
    const auto [error] = co_await std::move(operation);
    if (error) co_return fail(error);
    co_return ok();
}

}  // namespace tessaron
