#pragma once

#include <mutex>
#include <set>

#include "app/dispatcher.h"
#include "shell/shell.h"

namespace tessaron {

/// A shell without a window: requests, replies and events are one JSON object a line on standard input and output.
/// What a window would show is reported as an event whose name starts with "shell:".
class LineShell final : public Shell {
public:
    /// Hands each line of input to `dispatcher`, until the input ends.
    void serve(Dispatcher& dispatcher);

    void emit(std::string_view event, std::string payload) override;
    Task<void> wait_for_room() override;
    Task<WindowShown> show_window(WindowOptions options) override;
    Task<void> open_folder(Path folder) override;

private:
    void write_line(std::string_view line);

    std::mutex output_mutex_;
    Guarded<std::set<std::string>> open_windows_;
};

}  // namespace tessaron
