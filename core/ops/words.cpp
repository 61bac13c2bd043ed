#include "ops/words.h"

#include <fmt/ranges.h>

namespace tessaron::ops {

std::string join_from(const Words& words, size_t first) {
    return fmt::to_string(fmt::join(words.begin() + std::min(first, words.size()), words.end(), " "));
}

std::vector<uint64_t> counters_in(std::string_view text) {
    std::vector<uint64_t> counters;
    for (const std::string_view word : split_words(text)) {
        if (const auto counter = parse_number<uint64_t>(word)) counters.push_back(*counter);
    }
    return counters;
}

std::string_view first_word(std::string_view text) {
    const Words words = split_words(text);
    return words.empty() ? std::string_view() : words.front();
}

}  // namespace tessaron::ops
