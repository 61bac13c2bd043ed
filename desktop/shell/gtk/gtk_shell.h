#pragma once

#include <functional>

#include <webkit2/webkit2.h>

#include <map>

#include "base/json.h"
#include "gtk_shell/backlog.h"
#include "gtk_shell/gobject.h"
#include "gtk_shell/operations.h"
#include "shell/shell.h"

namespace tessaron::gtk {

/// The shell of the desktop program on Linux: GTK windows around WebKitGTK views.
class GtkShell final : public Shell {
public:
    /// Starts one of the program's commands. It is to answer exactly once, from any thread.
    using Dispatch = std::function<void(std::string_view command, const json::Value& arguments, Reply reply)>;

    struct Options {
        /// Where the web view keeps its local storage.
        Path profile_dir;
        /// Lets WebDriver control the pages.
        bool automation = false;
    };

    /// Fails without a display. Call it on the main thread, before any other thread starts.
    static Result<std::unique_ptr<GtkShell>> create(const Options& options);

    /// Opens the main window, whose page and web process start loading at once, beside whatever the program does
    /// before `run`. The page's requests wait for `run`: only its main loop hears them.
    void open(const WindowOptions& main_window);
    /// Serves the pages until the last window is closed or the process is told to end.
    void run(Dispatch dispatch);
    /// In place of `run` when the program cannot start: closes the windows and says why, until the user has read it.
    void refuse_start(std::string_view title, std::string_view reason);
    /// Runs `work`, which waits for something before the program can start. One that takes more than a moment is
    /// shown in a notice that says what it waits for, from which the user may quit the program instead.
    void wait_showing(std::string_view title, std::string_view reason, std::function<void()> work);

    void emit(std::string_view event, std::string payload) override;
    /// Output that is UTF-8 goes beside the JSON text, as text; other output as the event.
    void emit_output(std::string_view pane_id, std::string_view bytes) override;
    Task<void> wait_for_room() override;
    Task<WindowShown> show_window(WindowOptions options) override;
    Task<void> open_folder(Path folder) override;

private:
    explicit GtkShell(const Options& options);

    void open_window(const WindowOptions& options);
    void close_window(std::string label);
    void serve(const std::string& label, std::string_view request);
    /// From any thread: to the window with this label if it is still open, or to every window.
    void send(std::optional<std::string> label, Outgoing message);
    void accept_automation();

    Owned<WebKitWebContext> context_;
    std::map<std::string, Window> windows_;
    Backlog backlog_;
    Dispatch dispatch_;
};

}  // namespace tessaron::gtk
