#pragma once

#include <string>

#include "base/json.h"

// What the agent gets back.

namespace tessaron::mcp {

/// Passes every text inside `value`, but no member's name, through `redact_secrets`.
void redact_json_strings(json::Value& value);

/// Adds the host's label, and a hint where output has been cut.
void annotate_tool_result(json::Object& result, std::string_view host_label);

/// The MCP result of a tool's value: as pretty text, and as it is.
json::Value tool_success(json::Value value);

/// "[CODE] ..." with the catalogue's advice for that code.
std::string format_coded_error(std::string_view code, std::string_view detail);

/// The same for the code that the error's wording suggests.
std::string classify_tool_error(std::string_view tool, std::string_view error);

}  // namespace tessaron::mcp
