#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/task.h"

// Standard output carries nothing but replies and notifications; every remark goes to standard error.

namespace tessaron::bridge {

/// The line to write for a message, or none.
using Reply = std::optional<std::string>;

/// Writes a notification to standard output while a message is being answered. Usable from any thread.
using Notify = std::function<void(std::string_view line)>;

Reply to_reply(const std::optional<json::Value>& value);

/// Writes `text` with one line feed at its end, and flushes.
Result<void> write_stdout_line(std::string_view text);

void remark(std::string_view text);

/// Answers the lines of standard input, trimmed, side by side, until it ends. A request that its client cancels gets
/// no reply, even one that comes. The end of the input is the client's leaving: the tool calls still in flight are
/// then given up as if the client had cancelled each (`answer` is told so, as a cancellation, for those it has been
/// given), and the other requests answered.
Result<void> serve_standard_input(
    const std::function<Task<Reply>(std::string_view message, const Notify& notify)>& answer);

}  // namespace tessaron::bridge
