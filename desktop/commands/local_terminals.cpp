// What this machine itself offers to a terminal: its shells and its serial ports.
#include "app/pane_events.h"
#include "base/async.h"
#include "base/text.h"
#include "base/utf8.h"
#include "commands/commands.h"
#include "platform/local_shells.h"
#include "platform/serial_port.h"
#include "session/core.h"
#include "storage/settings_store.h"
#include "terminal/local_shell.h"
#include "terminal/pane_registry.h"

namespace tessaron {
namespace {

struct LocalShellRow : platform::LocalShellProfile {
    void keys(auto& key) {
        key("id", id);
        key("label", label);
        key("available", available);
    }
};

struct SerialPortInfo {
    std::string path;
    std::string label;

    void keys(auto& key) {
        key("path", path);
        key("label", label);
    }
};

std::vector<LocalShellRow> local_shell_rows() {
    std::vector<LocalShellRow> rows;
    for (const auto& profile : platform::list_local_shell_profiles()) {
        if (is_utf8(profile.id) && is_utf8(profile.label)) rows.push_back({profile});
    }
    return rows;
}

Result<std::vector<SerialPortInfo>> serial_port_rows() {
    const auto paths = TRY(with_context(platform::list_serial_ports(), "failed listing serial ports"));
    std::vector<SerialPortInfo> rows;
    for (const std::string& path : paths) {
        if (is_utf8(path)) rows.push_back({path, platform::path_to_utf8(platform::path_from_utf8(path).filename())});
    }
    return rows;
}

Task<void> open_local_pane(App& app, std::string pane_id, uint16_t cols, uint16_t rows,
                           std::optional<std::string> shell) {
    std::string shell_id = non_blank(shell).value_or(get_settings_view(app.core().storage()).local_shell);
    PaneStreamPtr stream = CO_TRY(co_await open_local_shell(std::move(shell_id), {cols, rows}));
    CO_TRY(co_await app.core().panes().vacate(pane_id));

    PaneSinks sinks = pane_event_sinks(app);
    // The page would take the end of the old shell for that of the new one.
    sinks.closed = [report = std::move(sinks.closed)](Pane& pane, CloseReason reason) {
        if (!pane.was_replaced()) report(pane, std::move(reason));
    };
    app.core().panes().start(std::make_shared<Pane>(std::move(pane_id), "", std::move(stream)), std::move(sinks));
    co_return ok();
}

Task<void> write_local_pane(App& app, std::string pane_id, std::string data) {
    const PanePtr pane = app.core().panes().find(pane_id);
    if (!pane) co_return fail("local shell pane not found: {}", pane_id);
    co_return co_await pane->write(data);
}

}  // namespace

void add_local_terminal_commands(CommandTable& table) {
    table.add("list_available_local_shells", unguarded, [](App&) { return blocking(local_shell_rows); });
    table.add("list_serial_ports", unguarded, [](App&) { return blocking(serial_port_rows); });

    table.add("open_local_pane", {"paneId", "cols", "rows", "shell"}, in_pane_order,
              [](App& app, std::string pane_id, uint16_t cols, uint16_t rows, std::optional<std::string> shell) {
                  return open_local_pane(app, std::move(pane_id), cols, rows, std::move(shell));
              });
    table.add("write_local_pane", {"paneId", "data"}, in_pane_order,
              [](App& app, std::string pane_id, std::string data) {
                  return write_local_pane(app, std::move(pane_id), std::move(data));
              });
    table.add("resize_local_pane", {"paneId", "cols", "rows"}, in_pane_order,
              [](App& app, std::string pane_id, uint16_t cols, uint16_t rows) {
                  return app.core().panes().resize(std::move(pane_id), {cols, rows});
              });
    // Out of turn, so that it also ends a write that the shell does not take.
    table.add("close_local_pane", {"paneId"}, unguarded,
              [](App& app, std::string pane_id) -> Async<> { co_return app.core().panes().close(pane_id); });
}

}  // namespace tessaron
