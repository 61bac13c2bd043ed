#pragma once

#include <cstdint>

#include "base/text.h"

// For reading the columns that remote tools print.

namespace tessaron::ops {

using Words = std::vector<std::string_view>;

/// The words from `first` on, with one space between them. Empty when there are not that many.
std::string join_from(const Words& words, size_t first);

/// Those words of `text` that are unsigned numbers.
std::vector<uint64_t> counters_in(std::string_view text);

/// The first word of `text`; empty when it is blank.
std::string_view first_word(std::string_view text);

}  // namespace tessaron::ops
