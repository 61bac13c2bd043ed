/*
 * Finds places in JSON text by scanning its brackets, quotes and commas, without building values.
 */
#include "base/json_location.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/text.h"

namespace tessaron::json {
namespace {

/// From `at`, the offset of the next of `stops` that lies neither in a string nor in a nested container.
size_t find_at_this_level(std::string_view text, size_t at, std::string_view stops) {
    size_t depth = 0;
    bool in_string = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (in_string) {
            // Steps over the escaped character, so that `\"` does not end the string.
            if (c == '\\') ++at;
            in_string = c != '"';
        } else if (depth == 0 && stops.contains(c)) {
            return at;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return text.size();
}

}  // namespace

std::string describe_position(std::string_view text, size_t offset) {
    const std::string_view before = text.substr(0, offset);
    // On the first line `rfind` gives npos, and adding 1 wraps it to 0. Columns count bytes, not
    // characters.
    const size_t line_start = before.rfind('\n') + 1;
    return fmt::format("at line {} column {}", std::ranges::count(before, '\n') + 1, before.size() - line_start);
}

// Goes from the outermost container inwards, passing as many commas in each as the position says.
// In `{"a":[1,22]}` the path {1, 0} enters the object at 1 and the array at 6, passes one comma to
// 8, and ends at 10, before the `]`.
size_t end_of_value(std::string_view text, std::span<const size_t> path) {
    size_t at = 0;
    for (auto position = path.rbegin(); position != path.rend(); ++position) {
        at = find_at_this_level(text, at, "{[") + 1;
        for (size_t skipped = 0; skipped < *position; ++skipped) at = find_at_this_level(text, at, ",") + 1;
    }
    return trim_end(text.substr(0, find_at_this_level(text, at, ",}]"))).size();
}

}  // namespace tessaron::json
