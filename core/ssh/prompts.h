#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/pending_prompts.h"

namespace tessaron::ssh {

/// Asks whether to trust a host key that is unknown or has changed.
struct HostKeyPrompt {
    std::string prompt_id;
    std::string host;
    uint16_t port = 0;
    std::string algorithm;
    std::string fingerprint;
    bool mismatch = false;
    std::optional<std::string> previous_fingerprint;

    void keys(auto& key) {
        key("promptId", prompt_id);
        key("host", host);
        key("port", port);
        key("algorithm", algorithm);
        key("fingerprint", fingerprint);
        key("mismatch", mismatch);
        key("previousFingerprint", previous_fingerprint);
    }
};

struct AuthPromptItem {
    std::string prompt;
    bool echo = false;

    void keys(auto& key) {
        key("prompt", prompt);
        key("echo", echo);
    }
};

/// One round of a server's login questions.
struct AuthPromptRequest {
    std::string prompt_id;
    std::string host;
    uint16_t port = 0;
    std::string username;
    std::string name;
    std::string instructions;
    std::vector<AuthPromptItem> prompts;

    void keys(auto& key) {
        key("promptId", prompt_id);
        key("host", host);
        key("port", port);
        key("username", username);
        key("name", name);
        key("instructions", instructions);
        key("prompts", prompts);
    }
};

/// These show a prompt and return at once; they may also answer it on the spot. An empty one means nobody can be asked.
using HostKeyPromptFn = std::function<void(const HostKeyPrompt&)>;
using AuthPromptFn = std::function<void(const AuthPromptRequest&)>;

/// None when the user cancels.
using AuthResponses = std::optional<std::vector<std::string>>;

using PendingHostKeyPrompts = PendingPrompts<bool>;
using PendingAuthPrompts = PendingPrompts<AuthResponses>;

}  // namespace tessaron::ssh
