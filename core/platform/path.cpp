#include "platform/path.h"

#include <algorithm>

namespace tessaron::platform {

bool is_within(const Path& path, const Path& folder) {
    const Path inner = path.lexically_normal();
    const Path outer = (folder / "").lexically_normal().parent_path();
    return !outer.empty() && std::ranges::mismatch(outer, inner).in1 == outer.end();
}

}  // namespace tessaron::platform
