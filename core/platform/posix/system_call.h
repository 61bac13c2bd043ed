#pragma once

#include <cerrno>

#include "platform/file_status.h"
#include "platform/io_result.h"

namespace tessaron::platform::posix {

inline std::unexpected<std::error_code> last_error() {
    return std::unexpected(std::error_code(errno, std::generic_category()));
}

/// The outcome of a call that reports failure as -1 and `errno`.
inline IoResult<> checked(long result) {
    if (result < 0) return last_error();
    return {};
}

/// Repeats a call that a signal interrupted.
auto uninterrupted(auto call) {
    while (true) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) return result;
    }
}

/// `statx` with the same arguments.
IoResult<FileStatus> status_at(int folder, const char* name, int flags);

}  // namespace tessaron::platform::posix
