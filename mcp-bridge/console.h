#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/task.h"

// Standard output carries nothing but replies; every remark goes to standard error.

namespace tessaron::bridge {

/// The line to write for a message, or none.
using Reply = std::optional<std::string>;

Reply to_reply(const std::optional<json::Value>& value);

/// Writes `text` with one line feed at its end, and flushes.
Result<void> write_stdout_line(std::string_view text);

void remark(std::string_view text);

/// Answers the lines of standard input, trimmed and one at a time, until it ends. Blocks.
Result<void> serve_standard_input(const std::function<Task<Reply>(std::string_view message)>& answer);

}  // namespace tessaron::bridge
