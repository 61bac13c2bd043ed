#pragma once

#include <memory>

#include "base/task.h"

namespace tessaron {

/// Lets a limited number of tasks proceed at once, in the order they asked. With one permit it is the mutex to hold
/// across a `co_await`. Usable from any thread.
class Semaphore {
public:
    /// Gives its place back when the last copy is dropped; it may outlive the semaphore.
    using Permit = std::shared_ptr<void>;

    explicit Semaphore(size_t limit = 1);

    Task<Permit> acquire();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace tessaron
