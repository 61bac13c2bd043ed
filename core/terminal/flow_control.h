#pragma once

#include "base/condition.h"

namespace tessaron {

/// The front end's brake on a pane's output. A pause lasts only while it is renewed, so that a lost request to resume
/// cannot stop a pane for good. Usable from any thread.
class FlowControl {
public:
    explicit FlowControl(Duration pause_lifetime) : pause_lifetime_(pause_lifetime) {}

    void set_paused(bool paused);
    /// Ends the pause and ignores later ones: a closed pane runs to its end.
    void release();

    Task<void> wait_while_paused();

private:
    const Duration pause_lifetime_;
    Condition condition_;
    uint64_t requests_ = 0;
    bool paused_ = false;
    bool released_ = false;
};

}  // namespace tessaron
