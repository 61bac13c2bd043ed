#pragma once

#include "ops/metrics/snapshot.h"
#include "session/metrics_baseline.h"

namespace tessaron::ops {

/// Reads what scripts/metrics_probe.sh printed, whatever that is. Byte rates are measured from `previous`.
ServerMetricsSnapshot parse_server_metrics(std::string_view output, const MetricsBaseline& previous,
                                           int64_t timestamp_ms);

/// What the next reading is measured from.
MetricsBaseline baseline_of(const ServerMetricsSnapshot& snapshot);

}  // namespace tessaron::ops
