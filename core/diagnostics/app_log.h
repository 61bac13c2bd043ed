#pragma once

#include <optional>

#include "base/result.h"

// The application log. Messages are redacted before they reach the disk, and a line that cannot be written is lost
// without a word.

namespace tessaron {

inline constexpr std::string_view log_file_name = "tessaron.log";

Path logs_folder(const Path& data_dir);

/// Starts the log with its start line, and installs the crash hook. The first folder given stays for the process.
void init_logging(const Path& data_dir, bool portable);

/// None until `init_logging` has run.
std::optional<Path> active_logs_folder();

/// Does nothing until `init_logging` has run.
void append_log_line(std::string_view level, std::string_view message);

}  // namespace tessaron
