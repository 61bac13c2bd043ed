#pragma once

#include <string>
#include <string_view>

#include "base/task.h"

namespace tessaron {

/// What the application needs from whatever hosts its front end. Usable from any thread.
class Shell {
public:
    virtual ~Shell() = default;

    /// Sends an event with its JSON payload to every window. Events and replies arrive in the order they were sent.
    virtual void emit(std::string_view event, std::string payload) = 0;

    /// Shows a folder in the system's file manager.
    virtual Task<void> open_folder(Path folder) = 0;
};

}  // namespace tessaron
