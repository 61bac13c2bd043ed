#pragma once

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <unordered_set>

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

/// The words of several blank-separated lists, for asking often whether a word is among any of them.
class WordSet {
public:
    WordSet(std::initializer_list<std::string_view> lists) {
        for (const std::string_view list : lists) add(list);
    }

    void add(std::string_view list) {
        while (!list.empty()) {
            const size_t end = std::min(list.find(' '), list.size());
            if (end > 0) words_.insert(list.substr(0, end));
            list.remove_prefix(std::min(end + 1, list.size()));
        }
    }

    /// The words of the list that `names` holds in each entry of `table`.
    template <class Table, class Entry>
    static WordSet of(const Table& table, std::string_view Entry::* names) {
        WordSet all{};
        for (const Entry& entry : table) all.add(entry.*names);
        return all;
    }

    bool contains(std::string_view word) const { return words_.contains(word); }

private:
    std::unordered_set<std::string_view> words_;
};

}  // namespace tessaron
