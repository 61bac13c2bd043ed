#pragma once

#include "base/task.h"

namespace tessaron {

/// A strand that stays on one thread, for work that moves bytes in bulk.
///
/// The pool wakes a thread for nearly every step of a coroutine, which costs more than decrypting a packet does. On a
/// lane the steps, and the waits of the sockets that were made there, follow each other without that. There are only
/// a few lanes and their users share them, so a long computation does not belong on one.
Strand next_lane();

}  // namespace tessaron
