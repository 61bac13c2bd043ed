/*
 * Sorts lines into named texts in one pass, so that sections can be read in any order; the views
 * handed out last only as long as the Sections object.
 */
#include "ops/metrics/sections.h"

#include "base/text.h"

namespace tessaron::ops {

Sections::Sections(std::string_view output) {
    std::string* current = nullptr;
    for (const std::string_view line : split_lines(output)) {
        const std::string_view trimmed = trim(line);
        if (trimmed.size() > 6 && trimmed.starts_with("===") && trimmed.ends_with("===")) {
            // The pointer survives later insertions, since unordered_map does not move its
            // elements.
            current = &texts_[std::string(trimmed.substr(3, trimmed.size() - 6))];
        } else if (current) {
            current->append(line).push_back('\n');
        }
    }
}

std::string_view Sections::operator[](const std::string& name) const {
    const auto found = texts_.find(name);
    return found == texts_.end() ? std::string_view() : found->second;
}

}  // namespace tessaron::ops
