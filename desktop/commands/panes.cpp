#include "app/pane_events.h"
#include "base/encoding.h"
#include "commands/commands.h"
#include "session/open_pane.h"
#include "terminal/pane_registry.h"
#include "terminal/recording/recorder.h"

namespace tessaron {

void add_pane_commands(CommandTable& table) {
    table.add("open_shell_pane", {"sessionId", "paneId", "cols", "rows"}, in_pane_order,
              [](App& app, std::string session_id, std::string pane_id, uint32_t cols, uint32_t rows) {
                  return open_shell_pane_core(app.core(), std::move(session_id), std::move(pane_id), {cols, rows},
                                              pane_event_sinks(app));
              });

    table.add("write_shell_pane", {"paneId", "data", "encoding"}, in_pane_order,
              [](App& app, std::string pane_id, std::string data, std::optional<std::string> encoding) {
                  app.core().recorder().record_input(pane_id, data);
                  return app.core().panes().write_pane_input(std::move(pane_id),
                                                             encode_terminal_input(data, encoding.value_or("")));
              });

    table.add("resize_shell_pane", {"paneId", "cols", "rows"}, in_pane_order,
              [](App& app, std::string pane_id, uint32_t cols, uint32_t rows) {
                  app.core().recorder().record_resize(pane_id, {cols, rows});
                  return app.core().panes().resize(std::move(pane_id), {cols, rows});
              });

    table.add("close_shell_pane", {"paneId"}, unguarded,
              [](App& app, std::string pane_id) -> Async<> { co_return app.core().panes().close(pane_id); });

    table.add("set_pane_flow_paused", {"paneId", "paused"}, unguarded, [](App& app, std::string pane_id, bool paused) {
        const PanePtr pane = app.core().panes().find(pane_id);
        if (pane) pane->set_paused(paused);
        return pane != nullptr;
    });
}

}  // namespace tessaron
