#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace tessaron::mcp {

/// `value` written so that it is one literal part of one word where `before`, a shell command cut short, ends: quoted
/// as the place needs it. Where the shell reads text in ways that are not followed here (backquotes, "${", "$((",
/// "$'", here-documents, comments), only a value of plain characters may stand, and any other is refused.
Result<std::string> shell_value_at_end_of(std::string_view before, std::string_view value);

}  // namespace tessaron::mcp
