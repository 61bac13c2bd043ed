#pragma once

#include <cstddef>
#include <string>

namespace tessaron::platform {

/// Overwrites memory with zeros in a way that the compiler cannot drop.
void wipe(void* data, std::size_t size);

/// Zeroes the text and its spare capacity, and leaves it empty.
inline void wipe(std::string& text) {
    text.resize(text.capacity());
    wipe(text.data(), text.size());
    text.clear();
}

}  // namespace tessaron::platform
