#pragma once

#include <functional>

#include "base/byte_stream.h"

namespace tessaron {

/// A batch goes out as soon as it has this many bytes.
inline constexpr size_t full_batch_size = 16 * 1024;

struct PumpHooks {
    /// Awaited before every read: holding it back holds back the peer.
    std::function<Task<void>()> wait_for_room;
    /// Gets the batches one at a time, in order, on the pump's strand.
    std::function<void(std::string_view)> deliver;
};

/// Reads `stream` to its end. Output is delivered when a batch is full, or `batch_delay` after its first byte; what is
/// left is delivered before returning, also on failure.
Task<void> pump_output(ByteStream& stream, PumpHooks hooks, Duration batch_delay);

}  // namespace tessaron
