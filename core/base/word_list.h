#pragma once

#include <algorithm>
#include <string_view>

namespace tessaron {

/// Whether `word` is among the blank-separated `choices`.
constexpr bool is_one_of(std::string_view word, std::string_view choices) {
    while (!choices.empty()) {
        const size_t end = std::min(choices.find(' '), choices.size());
        if (choices.substr(0, end) == word) return true;
        choices.remove_prefix(std::min(end + 1, choices.size()));
    }
    return false;
}

}  // namespace tessaron
