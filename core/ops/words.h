#pragma once

#include <algorithm>
#include <concepts>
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

/// A fraction such as "0.52" or "12.5", or "12,5" as ps writes it under some locales: no tool groups the digits of a
/// fraction. "nan" and "inf" are read too, and reach JSON as null, the mark of a reading that is not known.
template <std::floating_point Number>
std::optional<Number> parse_fraction(std::string_view text) {
    std::string dotted(text);
    if (!dotted.contains('.') && std::ranges::count(dotted, ',') == 1) std::ranges::replace(dotted, ',', '.');
    return parse_number<Number>(dotted);
}

}  // namespace tessaron::ops
