#pragma once

#include "ops/metrics/snapshot.h"
#include "session/core.h"

namespace tessaron::ops {

/// Takes one reading over an open SSH session. Byte rates are measured from the session's last reading, whoever took
/// that, and are 0 in its first.
Task<ServerMetricsSnapshot> poll_server_metrics_core(TessaronCore& core, std::string session_id);

}  // namespace tessaron::ops
