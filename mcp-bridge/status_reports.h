#pragma once

#include "bridge/options.h"

namespace tessaron::bridge {

/// Prints what is known of the desktop program, and tells whether it runs.
Result<bool> print_desktop_status(const Path& data_dir);

/// Checks the relay options and prints their state. It makes no connection to the relay.
Result<void> print_relay_status(const BridgeOptions& options, const Path& data_dir);

}  // namespace tessaron::bridge
