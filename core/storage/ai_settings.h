#pragma once

#include "base/record.h"

namespace tessaron {

inline constexpr auto default_ai_model = "deepseek-chat";

struct AiSettings {
    std::string provider = "deepseek";
    std::string base_url = "https://api.deepseek.com/v1";
    std::string model = default_ai_model;
    std::optional<std::string> api_key_enc;  ///< never leaves the back end
    bool has_api_key = false;
    float temperature = 0.2F;
    uint32_t max_tokens = 1200;
    bool redact_context = true;

    void keys(auto& key) {
        key("provider", provider);
        key("baseUrl", base_url);
        key("model", model);
        key("apiKeyEnc", api_key_enc, json::omit_absent);
        key("hasApiKey", has_api_key);
        key("temperature", temperature);
        key("maxTokens", max_tokens);
        key("redactContext", redact_context);
    }
};

}  // namespace tessaron
