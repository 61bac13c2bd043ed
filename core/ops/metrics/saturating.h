#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>

// Arithmetic on a server's counters, which may be anything: results stop at 0 and at the largest value.

namespace tessaron::ops::saturating {

inline constexpr uint64_t largest = std::numeric_limits<uint64_t>::max();

template <class Counters = std::initializer_list<uint64_t>>
constexpr uint64_t sum(const Counters& counters) {
    uint64_t total = 0;
    for (const uint64_t counter : counters) total = counter > largest - total ? largest : total + counter;
    return total;
}

constexpr uint64_t difference(uint64_t from, uint64_t taken) {
    return from > taken ? from - taken : 0;
}

constexpr uint64_t product(uint64_t left, uint64_t right) {
    return right != 0 && left > largest / right ? largest : left * right;
}

/// Not a number gives 0.
constexpr uint64_t whole_part(double number) {
    if (number >= 0x1p64) return largest;
    return number > 0 ? static_cast<uint64_t>(number) : 0;
}

}  // namespace tessaron::ops::saturating
