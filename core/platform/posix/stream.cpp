/*
 * Reads and writes non-blocking descriptors with a time limit, by trying the call first and
 * polling only when it would block.
 */
#include "platform/stream.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/posix/system_call.h"

namespace tessaron::platform {
namespace {

using namespace posix;

// Trying first means that a limit of zero still moves bytes that are ready. A readiness that
// proves false leads to another round with the full limit, and a negative limit waits without end.
// A count of 0 from a read is the end of the stream and counts as success.
IoResult<std::size_t> when_ready(pollfd wanted, std::chrono::milliseconds limit, auto call) {
    while (true) {
        const ssize_t count = uninterrupted(call);
        if (count >= 0) return static_cast<std::size_t>(count);
        if (errno != EAGAIN) return last_error();
        const int ready = uninterrupted([&] { return ::poll(&wanted, 1, static_cast<int>(limit.count())); });
        if (ready < 0) return last_error();
        if (ready == 0) return io_failure(std::errc::timed_out);
    }
}

}  // namespace

IoResult<Stream> Stream::duplicate() const {
    Handle copy(::fcntl(native(), F_DUPFD_CLOEXEC, 0));
    if (!copy) return last_error();
    return Stream(std::move(copy));
}

IoResult<std::size_t> Stream::read_some(std::span<char> buffer, std::chrono::milliseconds limit) const {
    return when_ready({native(), POLLIN, 0}, limit, [&] { return ::read(native(), buffer.data(), buffer.size()); });
}

IoResult<std::size_t> Stream::write_some(std::string_view bytes, std::chrono::milliseconds limit) const {
    return when_ready({native(), POLLOUT, 0}, limit, [&] { return ::write(native(), bytes.data(), bytes.size()); });
}

}  // namespace tessaron::platform
