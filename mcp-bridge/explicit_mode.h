#pragma once

#include "bridge/desktop_endpoint.h"

namespace tessaron::bridge {

/// Forwards every line to one endpoint, and never looks elsewhere.
Result<void> run_explicit_mode(const DesktopEndpoint& endpoint);

}  // namespace tessaron::bridge
