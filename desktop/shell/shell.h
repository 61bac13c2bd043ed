#pragma once

#include <string>
#include <string_view>

#include "base/task.h"

namespace tessaron {

/// In logical pixels.
struct WindowSize {
    int width = 0;
    int height = 0;
};

struct WindowOptions {
    std::string label;
    std::string page;  ///< within the embedded front end, with its query
    std::string title;
    WindowSize size;
    WindowSize minimum_size;
    bool framed = true;
};

enum class WindowShown { created, raised };

/// What the application needs from whatever hosts its front end. Usable from any thread.
class Shell {
public:
    virtual ~Shell() = default;

    /// Sends an event with its JSON payload to every window. Events and replies arrive in the order they were sent.
    virtual void emit(std::string_view event, std::string payload) = 0;

    /// Sends a batch of a pane's output as "terminal-data" {paneId, dataB64}. A shell may carry it in a form of its
    /// own, as long as the page hears the same bytes, in order with the events.
    virtual void emit_output(std::string_view pane_id, std::string_view bytes);

    /// Waits while the windows are far behind with what was emitted. For sources that can outrun a page.
    virtual Task<void> wait_for_room() = 0;

    /// Brings the window with this label to the front, creating it if there is none.
    virtual Task<WindowShown> show_window(WindowOptions options) = 0;

    /// Shows a folder in the system's file manager.
    virtual Task<void> open_folder(Path folder) = 0;
};

}  // namespace tessaron
