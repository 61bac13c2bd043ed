#include "line_shell.h"

#include <cstdio>
#include <iostream>

#include "base/text.h"

namespace tessaron {

void LineShell::serve(Dispatcher& dispatcher) {
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    for (std::string line; std::getline(std::cin, line);) {
        if (is_blank(line)) continue;
        const auto request = with_context(json::parse_keeping_repeats(line), "invalid request");
        if (!request) {
            reply(nullptr, fail(request.error()));
            continue;
        }
        dispatcher.dispatch(json::as_text(json::member(*request, "command")).value_or(""),
                            json::member(*request, "args"),
                            [this, id = json::member(*request, "id")](CommandResult result) { reply(id, result); });
    }
}

void LineShell::emit(std::string_view event, std::string payload) {
    write_line(fmt::format(R"({{"event":{},"payload":{}}})", json::to_text(event), payload));
}

Task<void> LineShell::open_folder(Path folder) {
    emit("shell:open-folder", json::to_text(folder.string()));
    co_return ok();
}

void LineShell::reply(const json::Value& id, const CommandResult& result) {
    write_line(result ? fmt::format(R"({{"id":{},"ok":true,"data":{}}})", json::to_text(id), *result)
                      : fmt::format(R"({{"id":{},"ok":false,"error":{}}})", json::to_text(id),
                                    json::to_text(result.error().chain())));
}

void LineShell::write_line(std::string_view line) {
    const std::lock_guard lock(output_mutex_);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace tessaron
