/*
 * Turns lines of standard input into dispatched commands, and writes replies and events as lines
 * of standard output. Replies, events and window reports all end in `write_line`, whose lock keeps
 * them from mixing. `serve` returns when the input ends.
 */
#include "line_shell.h"

#include <cstdio>
#include <iostream>

#include "base/text.h"
#include "shell/messages.h"

namespace tessaron {

void LineShell::serve(Dispatcher& dispatcher) {
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    for (std::string line; std::getline(std::cin, line);) {
        if (is_blank(line)) continue;
        const auto request = with_context(json::parse_keeping_repeats(line), "invalid request");
        if (!request) {
            // The id could not be read from a line that does not parse, so this reply carries
            // null.
            write_line(reply_message(nullptr, fail(request.error())));
            continue;
        }
        dispatcher.dispatch(
            json::as_text(json::member(*request, "command")).value_or(""), json::member(*request, "args"),
            [this, id = json::member(*request, "id")](CommandResult result) { write_line(reply_message(id, result)); });
    }
}

void LineShell::emit(std::string_view event, std::string payload) {
    write_line(event_message(event, payload));
}

Task<void> LineShell::wait_for_room() {
    co_return ok();  // a full pipe holds the writer back by itself
}

Task<WindowShown> LineShell::show_window(WindowOptions options) {
    // Lookup and insertion share one lock: of two calls with the label "a", one creates and the
    // other raises.
    if (!open_windows_.lock()->insert(options.label).second) {
        emit("shell:raise-window", json::to_text(json::Object{{"label", options.label}}));
        co_return WindowShown::raised;
    }
    emit("shell:open-window", json::to_text(json::Object{{"label", options.label},
                                                         {"page", options.page},
                                                         {"width", options.size.width},
                                                         {"height", options.size.height}}));
    co_return WindowShown::created;
}

Task<void> LineShell::open_folder(Path folder) {
    emit("shell:open-folder", json::to_text(folder.string()));
    co_return ok();
}

void LineShell::write_line(std::string_view line) {
    const std::lock_guard lock(output_mutex_);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // Without the flush, a reader on a pipe would wait until the buffer fills.
    std::fflush(stdout);
}

}  // namespace tessaron
