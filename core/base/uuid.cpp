/*
 * Builds a UUID from four 32-bit random draws.
 */
#include "base/uuid.h"

#include <fmt/format.h>

#include <random>

namespace tessaron {

std::string new_uuid() {
    thread_local std::random_device random;
    const uint32_t middle = random();
    const uint32_t tail = random();
    // `tail >> 18` leaves 14 bits, so the fourth group runs from 8000 to bfff.
    return fmt::format("{:08x}-{:04x}-4{:03x}-{:04x}-{:04x}{:08x}", random(), middle >> 16, middle & 0xFFF,
                       0x8000 | tail >> 18, tail & 0xFFFF, random());
}

}  // namespace tessaron
