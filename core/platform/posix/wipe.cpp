/*
 * Clears memory through a call that the compiler may not drop as a dead store.
 */
#include "platform/wipe.h"

#include <cstring>

namespace tessaron::platform {

void wipe(void* data, std::size_t size) {
    if (size > 0) ::explicit_bzero(data, size);
}

}  // namespace tessaron::platform
