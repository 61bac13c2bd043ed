/*
 * Compares paths and splits lists of them as text.
 */
#include "platform/path.h"

#include <algorithm>

namespace tessaron::platform {

bool is_within(const Path& path, const Path& folder) {
    const Path inner = path.lexically_normal();
    // With the empty component added, "/tmp" and "/tmp/" both become "/tmp/", whose parent is
    // "/tmp". An empty folder stays empty and so contains nothing.
    const Path outer = (folder / "").lexically_normal().parent_path();
    return !outer.empty() && std::ranges::mismatch(outer, inner).in1 == outer.end();
}

std::vector<Path> split_path_list(std::string_view list, char separator) {
    std::vector<Path> folders;
    for (size_t start = 0;;) {
        const size_t end = std::min(list.find(separator, start), list.size());
        const std::string_view entry = list.substr(start, end - start);
        folders.push_back(entry.empty() ? Path(".") : path_from_utf8(entry));
        if (end == list.size()) return folders;
        start = end + 1;
    }
}

}  // namespace tessaron::platform
