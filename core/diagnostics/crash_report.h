#pragma once

#include <optional>
#include <source_location>
#include <vector>

#include "base/result.h"

namespace tessaron {

/// From now on fatal faults, uncaught exceptions and exceptions that escape from a task are reported before they take
/// their course. Call it once.
void install_panic_hook();

/// Writes a crash report with the calling thread's stack, a PANIC line in the log, and the message to standard error.
void report_panic(std::string_view message,
                  std::optional<std::source_location> location = std::source_location::current());

/// The crash reports in a folder, the newest first.
std::vector<Path> collect_crash_logs(const Path& folder);

}  // namespace tessaron
