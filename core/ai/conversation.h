#pragma once

#include "ai/records.h"

namespace tessaron::ai {

/// Every text that leaves for the service, in no dialect yet.
struct Conversation {
    std::string system_prompt;
    std::vector<AiChatMessage> messages;  ///< recent history, then the question; each role is "user" or "assistant"
    size_t redacted_count = 0;
};

/// Redacts before it shortens: a secret that the limit cut in two would no longer be recognised. `known` are hidden
/// wherever they appear, and with `redact` every form of a secret too. What the terminal showed stays inside its
/// wrapper whatever it holds.
Conversation build_conversation(const AiChatRequest& request, bool redact,
                                std::span<const std::string_view> known = {});

std::string build_ai_system_prompt(std::string_view mode, const std::optional<std::string>& host_label,
                                   const std::optional<std::string>& os_hint);

}  // namespace tessaron::ai
