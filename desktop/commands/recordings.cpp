#include "base/async.h"
#include "commands/commands.h"
#include "session/core.h"
#include "terminal/recording/library.h"
#include "terminal/recording/recorder.h"

namespace tessaron {

void add_recording_commands(CommandTable& table) {
    table.add(
        "start_pane_recording", {"paneId", "title", "cols", "rows"}, in_pane_order,
        [](App& app, std::string pane_id, std::string title, uint32_t cols, uint32_t rows) {
            return blocking([=, &app] { return app.core().recorder().start_recording(pane_id, title, {cols, rows}); });
        });

    table.add("stop_pane_recording", {"paneId"}, in_pane_order, [](App& app, std::string pane_id) {
        return blocking([=, &app] { return app.core().recorder().stop_recording(pane_id); });
    });

    table.add("list_session_recordings", unguarded, [](App& app) {
        return blocking([&app] { return list_session_recordings(app.core().recorder().folder()); });
    });

    table.add("read_session_recording", {"fileName"}, unguarded, [](App& app, std::string file_name) {
        return blocking([=, &app] { return read_session_recording(app.core().recorder().folder(), file_name); });
    });

    table.add("delete_session_recording", {"fileName"}, unguarded, [](App& app, std::string file_name) {
        return blocking([=, &app] { return delete_session_recording(app.core().recorder().folder(), file_name); });
    });
}

}  // namespace tessaron
