#pragma once

#include <string>
#include <string_view>

#include "base/json.h"

// What a shell sends to its front end, as JSON text.

namespace tessaron {

/// {event, payload}; `payload` is JSON text.
std::string event_message(std::string_view event, std::string_view payload);

/// {id, ok, data} or {id, ok, error}; a successful `result` is JSON text.
std::string reply_message(const json::Value& id, const Result<std::string>& result);

}  // namespace tessaron
