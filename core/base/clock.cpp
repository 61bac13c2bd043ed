/*
 * Converts wall-clock times to Unix counts and UTC text, with both text forms going through
 * `unix_seconds`.
 */
#include "base/clock.h"

#include <fmt/chrono.h>

namespace tessaron {
int64_t unix_seconds(WallTime time) {
    // Rounds towards the past, so half a second before 1970 is -1, not 0.
    return std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count();
}

int64_t unix_millis(WallTime time) {
    return std::chrono::floor<std::chrono::milliseconds>(time).time_since_epoch().count();
}

std::string format_utc(std::string_view pattern, WallTime time) {
    // Wraps the pattern into a format string at run time: "%Y" becomes "{:%Y}".
    return fmt::format(fmt::runtime(fmt::format("{{:{}}}", pattern)), fmt::gmtime(unix_seconds(time)));
}

std::string rfc3339(WallTime time) {
    const std::chrono::nanoseconds nanos = time - std::chrono::floor<std::chrono::seconds>(time);
    // 678 ms starts as ".678000000" and is cut twice to ".678"; a whole second shrinks to ".",
    // which is then dropped.
    std::string fraction = fmt::format(".{:09}", nanos.count());
    while (fraction.ends_with("000")) fraction.resize(fraction.size() - 3);
    return format_utc("%Y-%m-%dT%H:%M:%S", time) + (fraction == "." ? "" : fraction) + "+00:00";
}

}  // namespace tessaron
