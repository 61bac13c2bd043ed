/*
 * Builds the JSON text of events and replies around data that is already serialized, while names,
 * ids and errors are serialized here.
 */
#include "shell/messages.h"

#include "base/record.h"

namespace tessaron {

std::string event_message(std::string_view event, std::string_view payload) {
    return fmt::format(R"({{"event":{},"payload":{}}})", json::to_text(event), payload);
}

std::string reply_message(const json::Value& id, const Result<std::string>& result) {
    // Id 7 with the result `[1]` gives {"id":7,"ok":true,"data":[1]}.
    if (result) return fmt::format(R"({{"id":{},"ok":true,"data":{}}})", json::to_text(id), *result);
    return fmt::format(R"({{"id":{},"ok":false,"error":{}}})", json::to_text(id),
                       json::to_text(result.error().chain()));
}

}  // namespace tessaron
