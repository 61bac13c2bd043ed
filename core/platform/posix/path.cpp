/*
 * Converts between paths and text, passing the bytes through unchanged.
 */
#include "platform/path.h"

namespace tessaron::platform {

Path path_from_utf8(std::string_view text) {
    return Path(text);
}

std::string path_to_utf8(const Path& path) {
    return path.native();
}

}  // namespace tessaron::platform
