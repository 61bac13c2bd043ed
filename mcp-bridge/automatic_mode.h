#pragma once

#include "base/result.h"

namespace tessaron::bridge {

/// Forwards to the desktop program whenever it can be found. Without it, serves the tools locally, or with
/// `require_desktop` says that it is needed. No tool call ever runs twice.
Result<void> run_automatic_mode(const Path& data_dir, bool require_desktop);

}  // namespace tessaron::bridge
