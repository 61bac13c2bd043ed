#pragma once

#include <memory>
#include <string>

#include "base/condition.h"

namespace tessaron::gtk {

/// One message on its way to the pages.
struct Outgoing {
    /// The message as JSON text; for a batch of output, the pane's id as JSON text.
    std::string json;
    /// A batch of a pane's output that is UTF-8 without NUL, which the page takes as it is. Empty for other messages.
    std::string output;
};

/// A message on its way to one or more pages.
using Message = std::shared_ptr<const Outgoing>;

/// Counts the bytes of the messages that are still alive, which are those that some page has yet to take.
/// Usable from any thread.
class Backlog {
public:
    Message track(Outgoing message) const;
    Task<void> wait_for_room() const;

private:
    struct State {
        Condition condition;
        size_t bytes = 0;
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tessaron::gtk
