#pragma once

#include <expected>
#include <system_error>

namespace tessaron::platform {

/// The outcome of a call on the operating system. Errors compare with `std::errc` values on every system.
template <class T = void>
using IoResult = std::expected<T, std::error_code>;

inline std::unexpected<std::error_code> io_failure(std::errc code) {
    return std::unexpected(std::make_error_code(code));
}

}  // namespace tessaron::platform
