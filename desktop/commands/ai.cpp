#include "ai/chat.h"
#include "commands/commands.h"

namespace tessaron {

void add_ai_commands(CommandTable& table) {
    table.add("ai_chat", {"req"}, vault_guard,
              [](App& app, ai::AiChatRequest request) { return ai::ai_chat_core(app.storage(), std::move(request)); });

    table.add("ai_chat_stream", {"req", "streamId"}, vault_guard,
              [](App& app, ai::AiChatRequest request, std::string stream_id) {
                  return ai::ai_chat_core(app.storage(), std::move(request), [&app, stream_id](std::string_view delta) {
                      app.emit("ai-stream-chunk", ai::AiStreamChunk{std::string(delta), stream_id});
                  });
              });
}

}  // namespace tessaron
