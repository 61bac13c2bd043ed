#pragma once

#include <span>
#include <string>

#include "ai/records.h"

namespace tessaron::ai {

/// The closed code blocks of a reply that are tagged with a shell language, in order, each once and rated.
/// A block with control characters is no command: typed into a terminal, it could edit itself into something other
/// than what was rated and shown. One that names the program's own files (`find_own_places_elsewhere`) is critical: it
/// may be run in this machine's own shell, or in a terminal that reaches this machine another way.
std::vector<AiCommandSuggestion> extract_ai_commands(std::string_view reply,
                                                     std::span<const std::string> own_places = {});

}  // namespace tessaron::ai
