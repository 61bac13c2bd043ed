#pragma once

#include "base/condition.h"

namespace tessaron {

/// A copy of a pane's output, for a task that holds a dialogue with the program in the pane. Usable from any thread.
class OutputTap {
public:
    /// Starts copying. Fails while another task has the tap open.
    Result<void> open();
    void close();

    /// What has arrived since the last call, of which only the newest is kept. Fails once interrupted.
    Result<std::string> take();
    /// Waits until `take` has something to say.
    Task<void> wait();

    /// Does nothing while the tap is closed.
    void feed(std::string_view bytes);
    void interrupt(std::string reason);
    Task<void> wait_closed();

private:
    Condition condition_;
    bool open_ = false;
    std::string unread_;
    std::optional<std::string> interruption_;
};

}  // namespace tessaron
