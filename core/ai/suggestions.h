#pragma once

#include "ai/records.h"

namespace tessaron::ai {

/// The closed code blocks of a reply that are tagged with a shell language, in order, each once and rated.
/// A block with control characters is no command: typed into a terminal, it could edit itself into something other
/// than what was rated and shown.
std::vector<AiCommandSuggestion> extract_ai_commands(std::string_view reply);

}  // namespace tessaron::ai
