/*
 * Carries the data of an AI chat in a form that JSON can hold: a request with its history, a
 * finished reply with its rated commands, and the pieces of a streamed reply. Each record shows
 * its members to a visitor through keys(), which fixes their names in JSON. The members marked as
 * required are the prompt and both parts of a message.
 */
#pragma once

#include "base/record.h"
#include "safety/risk_level.h"

namespace tessaron::ai {

struct AiChatMessage {
    std::string role;  ///< anything but "assistant" is the user
    std::string content;

    // The match is exact, so "Assistant" counts as the user too.
    bool is_assistant() const { return role == "assistant"; }

    // build_role_content_messages sends messages to the services under these same two names, so
    // renaming a key here changes those requests as well.
    void keys(auto& key) {
        key("role", role, json::required);
        key("content", content, json::required);
    }
};

struct AiChatRequest {
    std::string mode = "chat";
    std::string prompt;
    std::optional<std::string> terminal_context;
    std::optional<std::string> host_label;
    std::optional<std::string> os_hint;
    std::vector<AiChatMessage> history;  ///< oldest first

    void keys(auto& key) {
        key("mode", mode);
        key("prompt", prompt, json::required);
        key("terminalContext", terminal_context);
        key("hostLabel", host_label);
        key("osHint", os_hint);
        key("history", history);
    }
};

struct AiCommandSuggestion {
    std::string command;
    // A suggestion that was never rated reads as medium rather than as harmless.
    McpRiskLevel risk_level = McpRiskLevel::medium;
    std::vector<std::string> risk_reasons;

    void keys(auto& key) {
        key("command", command);
        key("riskLevel", risk_level);
        key("riskReasons", risk_reasons);
    }
};

struct AiChatReply {
    std::string reply;  ///< trimmed, never empty
    std::string model;
    std::string provider;  ///< the setting, not the detected kind
    std::vector<AiCommandSuggestion> commands;
    uint64_t redacted_secret_count = 0;
    uint64_t duration_ms = 0;

    void keys(auto& key) {
        key("reply", reply);
        key("model", model);
        key("provider", provider);
        key("commands", commands);
        key("redactedSecretCount", redacted_secret_count);
        key("durationMs", duration_ms);
    }
};

struct AiStreamChunk {
    std::string delta;
    std::string stream_id;

    void keys(auto& key) {
        key("delta", delta);
        key("streamId", stream_id);
    }
};

}  // namespace tessaron::ai
