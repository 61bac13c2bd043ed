#pragma once

#include "mcp/tools/arguments.h"

namespace tessaron::mcp {

/// What a call asks for, in short, for the audit log.
std::string call_summary_text(std::string_view tool, const Arguments& arguments);

/// `text`, or its first `length` characters and "...".
std::string shorten(std::string_view text, size_t length);

}  // namespace tessaron::mcp
