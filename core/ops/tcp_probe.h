#pragma once

#include "session/core.h"

namespace tessaron::ops {

struct TcpProbeResult {
    std::string host_id;
    bool reachable = false;
    std::optional<uint64_t> rtt_ms;  ///< at least 1
    std::optional<std::string> error;

    void keys(auto& key) {
        key("hostId", host_id);
        key("reachable", reachable);
        key("rttMs", rtt_ms);
        key("error", error);
    }
};

/// Tells, in their stored order, whether the saved hosts accept a TCP connection; nothing is sent on it. Without
/// `host_ids` it asks them all. The time limit is used within 0.3 to 10 seconds.
Task<std::vector<TcpProbeResult>> probe_hosts_tcp(TessaronCore& core, std::vector<std::string> host_ids,
                                                  std::optional<uint64_t> timeout_ms);

}  // namespace tessaron::ops
