#pragma once

#include "ai/records.h"
#include "ai/stream_reader.h"
#include "base/task.h"
#include "crypto/secret.h"

namespace tessaron {
struct CoreStorage;
}

namespace tessaron::ai {

struct ChatLimits {
    Duration connect = 12s;
    Duration total = 90s;
    /// A streamed reply is drawn as it comes and can be stopped, so a long one is read to its end.
    Duration streamed_total = 15min;
};

/// One exchange with the service. With `on_delta` it is asked for a stream; a service that answers in one piece all
/// the same gives one delta. The key goes to the endpoint's origin alone, and is in no error text. Neither the key nor
/// any of `saved` is in what is sent. A suggested command that names one of `own_places` is rated critical.
Task<AiChatReply> ai_chat_request(AiSettings settings, std::optional<Secret> api_key, AiChatRequest request,
                                  DeltaSink on_delta, ChatLimits limits = {}, std::vector<Secret> saved = {},
                                  std::vector<std::string> own_places = {});

/// The same with the stored settings and key.
Task<AiChatReply> ai_chat_core(const CoreStorage& storage, AiChatRequest request, DeltaSink on_delta = {});

}  // namespace tessaron::ai
