#pragma once

#include "ai/endpoint.h"

// Where each dialect keeps the text of a reply.

namespace tessaron::ai {

/// The trimmed text of a whole response; none when that is empty.
std::optional<std::string> parse_ai_response_text(AiProviderKind kind, const json::Value& response);

/// The text that one event of a stream adds; empty for an event that adds none.
std::string parse_ai_stream_event(AiProviderKind kind, const json::Value& event);

/// What the service says has gone wrong, if the event reports an error.
std::optional<std::string> reported_error(const json::Value& event);

}  // namespace tessaron::ai
