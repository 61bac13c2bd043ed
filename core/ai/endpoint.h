#pragma once

#include "storage/ai_settings.h"

namespace tessaron::ai {

enum class AiProviderKind { openai_compatible, anthropic, gemini };

AiProviderKind detect_ai_provider_kind(std::string_view provider, std::string_view base_url);

// A base that already names its endpoint is used as it is.
Result<std::string> openai_chat_url(std::string_view base_url);
Result<std::string> anthropic_messages_url(std::string_view base_url);
Result<std::string> gemini_endpoint_url(std::string_view base_url, std::string_view model, bool streaming);

/// Where one request goes, and in which dialect.
struct Endpoint {
    static Result<Endpoint> from(const AiSettings& settings, bool streaming);

    AiProviderKind kind;
    std::string model;
    std::string url;
    bool streaming;
    bool needs_key;  ///< a local server does not
};

}  // namespace tessaron::ai
