#pragma once

#include <algorithm>
#include <vector>

namespace tessaron::mcp {

/// The first record that passes the first test that any record passes; null when there is none.
template <class Record>
const Record* best_match(const std::vector<Record>& records, const auto&... tests) {
    auto found = records.end();
    const bool matched = (((found = std::ranges::find_if(records, tests)) != records.end()) || ...);
    return matched ? &*found : nullptr;
}

}  // namespace tessaron::mcp
