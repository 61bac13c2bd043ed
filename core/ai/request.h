#pragma once

#include "ai/conversation.h"
#include "ai/endpoint.h"
#include "http/message.h"

namespace tessaron::ai {

/// The request in the endpoint's dialect. The key, which may be empty, is among the credentials and nowhere else.
http::Request build_request(const Endpoint& endpoint, const AiSettings& settings, std::string_view api_key,
                            const Conversation& conversation);

}  // namespace tessaron::ai
