#pragma once

#include <string>
#include <string_view>

#include "base/json.h"

// The endpoint's replies, as they go on the wire. Each closes its connection.

namespace tessaron::mcp {

std::string json_reply(int status, const json::Value& body, std::string_view session_id = {});
/// The same for a body already written.
std::string json_text_reply(int status, std::string_view body, std::string_view session_id = {});
/// {"error": message}
std::string error_reply(int status, std::string_view message);
/// The head of a reply whose body is a stream of events, which ends when the connection closes.
std::string event_stream_head(std::string_view session_id);
/// For a message that needs no answer.
std::string accepted_reply();
std::string preflight_reply();

}  // namespace tessaron::mcp
