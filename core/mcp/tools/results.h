#pragma once

#include <string>

#include "base/json.h"

// What the agent gets back.

namespace tessaron::mcp {

/// Passes every text inside `value`, but no member's name, through `redact_secrets`.
/// `known` are hidden first, wherever they appear: the secrets that the program keeps.
void redact_json_strings(json::Value& value, std::span<const std::string_view> known = {});

/// Adds the host's label, and a hint where output has been cut.
void annotate_tool_result(json::Object& result, std::string_view host_label);
/// Says that the result has been cut, and how to get what it lacks.
void mark_truncated(json::Object& result);

/// The most that the MCP result of one call may take, written out. Clients read a reply as one line or one message,
/// and the official ones give up on about 10 MiB.
inline constexpr size_t longest_tool_result = 8 << 20;

/// Cuts the largest texts and lists in `value` until its MCP result fits in `budget` bytes, saying so at the end of
/// each text. Tells whether anything had to be cut.
bool fit_tool_value(json::Value& value, size_t budget = longest_tool_result);

/// The MCP result of a tool's value: as pretty text, and as it is.
json::Value tool_success(json::Value value);

/// "[CODE] ..." with the catalogue's advice for that code.
std::string format_coded_error(std::string_view code, std::string_view detail);

/// The same for the code that the error's wording suggests.
std::string classify_tool_error(std::string_view tool, std::string_view error);

}  // namespace tessaron::mcp
