#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaron {

using WallTime = std::chrono::system_clock::time_point;

inline WallTime wall_time() {
    return std::chrono::system_clock::now();
}

int64_t unix_seconds(WallTime time = wall_time());
int64_t unix_millis(WallTime time = wall_time());

/// `time` by a strftime pattern such as "%Y%m%d-%H%M%S".
std::string format_utc(std::string_view pattern, WallTime time = wall_time());

/// "2026-01-02T03:04:05.678+00:00", with 0, 3, 6 or 9 digits of fraction as needed.
std::string rfc3339(WallTime time = wall_time());

/// Measures from its construction, on a clock that never jumps.
class Stopwatch {
public:
    std::chrono::steady_clock::duration elapsed() const { return std::chrono::steady_clock::now() - start_; }
    uint64_t millis() const { return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed()).count(); }
    double seconds() const { return std::chrono::duration<double>(elapsed()).count(); }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace tessaron
