#pragma once

#include <functional>

#include "base/task.h"

// The process has one pool of threads for coroutines and a second one for blocking work. Both start on first use.

namespace tessaron {

Strand new_strand();

/// Queues `work`, which must not throw, on the blocking pool. Coroutines use `blocking` instead.
void post_blocking(std::move_only_function<void()> work);

/// Ends both pools; unfinished coroutines are never resumed. Call it before destroying what they refer to.
void stop_runtime();

}  // namespace tessaron
