#include "app/pane_events.h"

#include "base/base64.h"

namespace tessaron {
namespace {

struct TerminalDataEvent {
    std::string_view pane_id;
    std::string data_b64;

    void keys(auto& key) {
        key("paneId", pane_id);
        key("dataB64", data_b64);
    }
};

struct TerminalClosedEvent {
    std::string_view pane_id;
    CloseReason reason;

    void keys(auto& key) {
        key("paneId", pane_id);
        key("reason", reason);
    }
};

}  // namespace

PaneSinks pane_event_sinks(App& app) {
    const auto output = [&app](Pane& pane, std::string_view bytes) {
        app.emit("terminal-data", TerminalDataEvent{pane.id(), base64_encode(bytes)});
    };
    const auto closed = [&app](Pane& pane, CloseReason reason) {
        app.emit("terminal-closed", TerminalClosedEvent{pane.id(), std::move(reason)});
    };
    return {.wait_for_room = [&app] { return app.shell().wait_for_room(); }, .output = output, .closed = closed};
}

}  // namespace tessaron
