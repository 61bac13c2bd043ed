#pragma once

#include <utility>

namespace tessaron::platform {

#ifdef _WIN32
using NativeHandle = void*;
inline constexpr NativeHandle no_handle = nullptr;
#else
using NativeHandle = int;
inline constexpr NativeHandle no_handle = -1;
#endif

/// Owns a descriptor or handle of the system. No handle made by this library is inherited by child processes.
class Handle {
public:
    Handle() = default;
    explicit Handle(NativeHandle native) : native_(native) {}
    Handle(Handle&& other) noexcept : native_(other.release()) {}
    Handle& operator=(Handle other) noexcept {
        std::swap(native_, other.native_);
        return *this;
    }
    ~Handle();

    explicit operator bool() const { return native_ != no_handle; }
    NativeHandle get() const { return native_; }
    /// Hands the duty to close to the caller.
    NativeHandle release() { return std::exchange(native_, no_handle); }

private:
    NativeHandle native_ = no_handle;
};

}  // namespace tessaron::platform
