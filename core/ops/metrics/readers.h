#pragma once

#include "ops/metrics/sections.h"
#include "ops/metrics/snapshot.h"
#include "session/metrics_baseline.h"

// Each reader fills its share of a snapshot from the sections of Linux, or else from those of macOS or BSD.

namespace tessaron::ops {

void read_cpu(const Sections& sections, ServerMetricsSnapshot& snapshot);
void read_memory(const Sections& sections, ServerMetricsSnapshot& snapshot);
/// The rates are those from `previous` until the snapshot's time.
void read_network(const Sections& sections, const MetricsBaseline& previous, ServerMetricsSnapshot& snapshot);

/// The rows of ss, netstat or lsof, by port, protocol and address.
std::vector<ListeningPort> parse_socket_table(std::string_view text);

}  // namespace tessaron::ops
