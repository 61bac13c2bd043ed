/*
 * Registers the AI chat commands. A streamed chat runs against a stop prompt, filed under its
 * stream id in `ai_stream_stops()`; the stop command resolves that prompt from another request,
 * and the chat then ends with an error instead of a reply.
 */
#include "ai/chat.h"
#include "base/async.h"
#include "commands/commands.h"

namespace tessaron {
namespace {

Task<void> stop_asked(PendingPrompts<bool>& stops, std::string stream_id) {
    CO_TRY(co_await stops.ask(std::move(stream_id), [] {}));
    co_return ok();
}

}  // namespace

void add_ai_commands(CommandTable& table) {
    table.add("ai_chat", {"req"}, vault_guard,
              [](App& app, ai::AiChatRequest request) { return ai::ai_chat_core(app.storage(), std::move(request)); });

    table.add(
        "ai_chat_stream", {"req", "streamId"}, vault_guard,
        [](App& app, ai::AiChatRequest request, std::string stream_id) {
            // The chat goes on after this lambda has returned, so the callback keeps its own copy
            // of `stream_id`. Each chunk carries the id, which tells parallel streams apart.
            auto chat = ai::ai_chat_core(app.storage(), std::move(request), [&app, stream_id](std::string_view delta) {
                app.emit("ai-stream-chunk", ai::AiStreamChunk{std::string(delta), stream_id});
            });
            return until(stop_asked(app.ai_stream_stops(), stream_id), std::move(chat), CoreError("AI reply stopped"));
        });
    // Unguarded, so a running reply can still be stopped after the vault has been locked.
    table.add("ai_stop_stream", {"streamId"}, unguarded, [](App& app, std::string stream_id) -> Result<bool> {
        return app.ai_stream_stops().resolve(stream_id, true);
    });
}

}  // namespace tessaron
