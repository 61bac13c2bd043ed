#include "session/ssh_pane_stream.h"

#include "base/async.h"

namespace tessaron {
namespace {

/// More often than not the exit status arrives just after the end of file.
constexpr Duration exit_status_limit = 2s;

}  // namespace

Task<void> SshPaneStream::resize(TerminalSize size) {
    return channel_->resize(size.cols, size.rows);
}

/// A connection that was lost says why; one that ended in order, or a pane that was closed, says nothing.
Async<CloseReason> SshPaneStream::finish(std::optional<CoreError> read_error) {
    if (read_error && !read_error->is_cancelled()) co_return read_error->chain();
    const auto exit = co_await with_timeout(exit_status_limit, channel_->wait_closed());
    if (!exit) co_return exit.error().code() == std::errc::timed_out ? std::nullopt : CloseReason(exit.error().chain());
    if (exit->status.value_or(0) == 0) co_return std::nullopt;
    co_return fmt::format("exited with status {}", *exit->status);
}

}  // namespace tessaron
