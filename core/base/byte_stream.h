#pragma once

#include <span>
#include <string_view>

#include "base/task.h"

namespace tessaron {

/// Bytes in both directions: a socket, an SSH channel, a serial line, a pseudo-terminal.
/// One read and one write may be under way at a time, from any strand; both can be cancelled.
class ByteStream {
public:
    virtual ~ByteStream() = default;

    /// Waits for at least one byte; 0 is the end of the stream. A cancelled read loses nothing.
    virtual Task<size_t> read(std::span<char> buffer) = 0;

    /// Writes all of `data`, waiting while the peer does not take it.
    virtual Task<void> write(std::string_view data) = 0;

    /// Ends both directions without waiting, and with them a read or write that is under way. May be repeated.
    virtual void close() = 0;
};

}  // namespace tessaron
