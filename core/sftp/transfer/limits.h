#pragma once

#include <algorithm>
#include <cstdint>

namespace tessaron::sftp {

/// What the settings allow a request. Its jobs keep these values to their end.
struct TransferLimits {
    size_t concurrency;
    size_t chunk_bytes;
    uint64_t bytes_per_second;  ///< For all transfers together; 0 is no limit.
};

constexpr TransferLimits transfer_limits(uint32_t concurrency, uint32_t chunk_size_kb, uint32_t speed_limit_kbps) {
    return {std::clamp(concurrency, 1u, 16u), std::clamp(chunk_size_kb, 32u, 4096u) * 1024,
            uint64_t{speed_limit_kbps} * 1024};
}

}  // namespace tessaron::sftp
