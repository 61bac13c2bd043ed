/*
 * Builds the callbacks through which a pane reports: output bytes go to the shell under the pane's
 * id, and its end goes out as an application event. They hold `app` by reference, so it must
 * outlive each pane that uses them.
 */
#include "app/pane_events.h"

namespace tessaron {
namespace {

struct TerminalClosedEvent {
    // Only a view, which is enough because the event is built and emitted within one expression.
    std::string_view pane_id;
    CloseReason reason;

    void keys(auto& key) {
        key("paneId", pane_id);
        key("reason", reason);
    }
};

}  // namespace

PaneSinks pane_event_sinks(App& app) {
    const auto output = [&app](Pane& pane, std::string_view bytes) { app.shell().emit_output(pane.id(), bytes); };
    const auto closed = [&app](Pane& pane, CloseReason reason) {
        app.emit("terminal-closed", TerminalClosedEvent{pane.id(), std::move(reason)});
    };
    return {.wait_for_room = [&app] { return app.shell().wait_for_room(); }, .output = output, .closed = closed};
}

}  // namespace tessaron
