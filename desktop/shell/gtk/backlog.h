#pragma once

#include <memory>
#include <string>

#include "base/condition.h"

namespace tessaron::gtk {

/// JSON text on its way to one or more pages.
using Message = std::shared_ptr<const std::string>;

/// Counts the bytes of the messages that are still alive, which are those that some page has yet to take.
/// Usable from any thread.
class Backlog {
public:
    Message track(std::string text) const;
    Task<void> wait_for_room() const;

private:
    struct State {
        Condition condition;
        size_t bytes = 0;
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tessaron::gtk
