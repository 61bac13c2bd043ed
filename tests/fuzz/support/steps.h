#pragma once

#include <ranges>
#include <string_view>
#include <vector>

namespace tessaron {

/// For formats whose lengths, ids or checksums a mutation would break: the input is a list of steps with "|" between
/// them, and the target adds the framing.
struct Step {
    char kind;
    std::string_view bytes;
};

inline std::vector<Step> steps_of(std::string_view input) {
    std::vector<Step> steps;
    for (const auto part : std::views::split(input, '|')) {
        if (!part.empty()) steps.push_back({part.front(), std::string_view(part.begin() + 1, part.end())});
    }
    return steps;
}

}  // namespace tessaron
