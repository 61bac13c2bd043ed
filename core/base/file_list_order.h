#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "base/text.h"

namespace tessaron {

/// A listed folder, local or remote.
template <class Entry>
struct DirListing {
    std::string path;
    std::vector<Entry> entries;
    std::shared_ptr<void> held;  ///< Not written: what the listing keeps while it lives, such as its share of memory.

    void keys(auto& key) {
        key("path", path);
        key("entries", entries);
    }
};

/// Folders first, then by lower-cased `name`; equal rows keep their order.
template <class Entry>
void sort_file_list(std::vector<Entry>& rows) {
    std::vector<std::tuple<bool, std::string, size_t>> order;
    order.reserve(rows.size());
    for (const Entry& row : rows) order.emplace_back(!row.is_dir, unicode_lower(row.name), order.size());
    std::ranges::sort(order);

    std::vector<Entry> sorted;
    sorted.reserve(rows.size());
    for (const auto& [is_file, name, position] : order) sorted.push_back(std::move(rows[position]));
    rows = std::move(sorted);
}

}  // namespace tessaron
