#pragma once

#include <functional>

#include "base/byte_stream.h"

namespace tessaron::net {

/// A stream whose two directions can end apart: a socket or an SSH channel.
class DuplexStream : public ByteStream {
public:
    /// Tells the peer that nothing more will be written. Reading goes on.
    virtual Task<void> send_eof() = 0;
};

/// Fills the buffer; an earlier end of the stream is an error.
Task<void> read_exactly(ByteStream& stream, std::span<char> buffer);

/// Copies until `from` ends, then ends the writing side of `to`. `copied` hears of each piece once it is written.
Task<void> copy_stream(ByteStream& from, DuplexStream& to, std::function<void(size_t)> copied = {});

/// Copies both ways until both have ended or one fails.
Task<void> join_streams(DuplexStream& one, DuplexStream& other);

}  // namespace tessaron::net
