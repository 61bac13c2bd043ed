#pragma once

#include <chrono>
#include <span>
#include <string_view>

#include "platform/handle.h"
#include "platform/io_result.h"

namespace tessaron::platform {

/// A two-way byte stream of the system: a local socket, a named pipe, a serial line or a pseudo terminal. Its handle
/// is non-blocking (overlapped on Windows), so an event loop can adopt it. The calls here block, and fail with
/// `timed_out` when nothing moves for `limit`.
class Stream {
public:
    Stream() = default;
    explicit Stream(Handle handle) : handle_(std::move(handle)) {}

    /// At least one byte, or 0 at the end.
    IoResult<std::size_t> read_some(std::span<char> buffer, std::chrono::milliseconds limit) const;
    IoResult<std::size_t> write_some(std::string_view bytes, std::chrono::milliseconds limit) const;

    /// Fails with `connection_reset` when the stream ends before the buffer is full.
    IoResult<> read_exactly(std::span<char> buffer, std::chrono::milliseconds limit) const;
    IoResult<> write_all(std::string_view bytes, std::chrono::milliseconds limit) const;

    /// A second handle of the same stream.
    IoResult<Stream> duplicate() const;

    NativeHandle native() const { return handle_.get(); }
    NativeHandle release() { return handle_.release(); }

private:
    Handle handle_;
};

}  // namespace tessaron::platform
