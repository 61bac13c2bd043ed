/*
 * Closes the descriptor that a handle owns, if it holds one.
 */
#include "platform/handle.h"

#include <unistd.h>

namespace tessaron::platform {

Handle::~Handle() {
    if (*this) ::close(native_);
}

}  // namespace tessaron::platform
