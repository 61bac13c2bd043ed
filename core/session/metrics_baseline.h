#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace tessaron {

struct NetCounters {
    uint64_t rx = 0;
    uint64_t tx = 0;
};

/// What one reading of a server's metrics leaves for the next to measure rates against. Empty before the first.
struct MetricsBaseline {
    std::unordered_map<std::string, NetCounters> net_counters;  ///< by interface
    int64_t timestamp_ms = 0;
};

}  // namespace tessaron
