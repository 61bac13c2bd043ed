/*
 * Reads and writes overlapped handles within a time limit, while the caller sees a plain blocking
 * call. Both directions share `transfer_some`, which repeats `transfer_once` until bytes move, an
 * error comes or the deadline passes. A successful count of zero therefore has one meaning, and
 * `read_some` alone gives it: the other end of the pipe has closed.
 */
#include "platform/stream.h"

#include <algorithm>

#include "platform/windows/win32.h"

namespace tessaron::platform {
namespace {

using namespace windows;
using Clock = std::chrono::steady_clock;

constexpr std::size_t largest_transfer = 1 << 20;

/// One `ReadFile` or `WriteFile`, cancelled at the deadline.
IoResult<std::size_t> transfer_once(auto call, HANDLE stream, auto bytes, Clock::time_point deadline) {
    const Handle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!done) return last_error();
    OVERLAPPED operation{};
    operation.hEvent = done.get();
    const auto wanted = static_cast<DWORD>(std::min(bytes.size(), largest_transfer));
    if (!call(stream, bytes.data(), wanted, nullptr, &operation) && ::GetLastError() != ERROR_IO_PENDING) {
        return last_error();
    }
    // Rounded up, so that 0.4 ms left waits 1 ms and not 0. A deadline already past becomes 0,
    // since a negative number cast to DWORD would be a huge wait.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (::WaitForSingleObject(done.get(), static_cast<DWORD>(std::max<std::int64_t>(left, 0))) != WAIT_OBJECT_0) {
        ::CancelIoEx(stream, &operation);
    }
    DWORD count = 0;
    // TRUE waits even after a cancel: the system may write to `operation` and the buffer until the
    // transfer has ended, so neither may go out of scope earlier. A transfer that finished before
    // the cancel still reports its bytes.
    if (::GetOverlappedResult(stream, &operation, &count, TRUE)) return count;
    const DWORD error = ::GetLastError();
    if (error != ERROR_OPERATION_ABORTED && error != ERROR_TIMEOUT) return failure(error);
    return count;
}

/// A serial port completes a read with nothing whenever its own short time-out passes.
IoResult<std::size_t> transfer_some(auto call, HANDLE stream, auto bytes, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    // Runs at least once, so a limit of zero still takes what is ready.
    do {
        if (auto count = transfer_once(call, stream, bytes, deadline); !count || *count > 0) return count;
    } while (Clock::now() < deadline);
    return io_failure(std::errc::timed_out);
}

}  // namespace

IoResult<Stream> Stream::duplicate() const {
    const HANDLE self = ::GetCurrentProcess();
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(self, native(), self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) return last_error();
    return Stream(Handle(copy));
}

IoResult<std::size_t> Stream::read_some(std::span<char> buffer, std::chrono::milliseconds limit) const {
    const auto count = transfer_some(::ReadFile, native(), buffer, limit);
    if (!count && count.error() == failure(ERROR_BROKEN_PIPE).error()) return 0;
    return count;
}

IoResult<std::size_t> Stream::write_some(std::string_view bytes, std::chrono::milliseconds limit) const {
    return transfer_some(::WriteFile, native(), bytes, limit);
}

}  // namespace tessaron::platform
