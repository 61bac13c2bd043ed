/*
 * Turns a conversation into an HTTP request for one of three chat dialects. build_request first
 * brings the sampling settings into range, then lets the endpoint's kind choose the credential
 * header and the function that builds the body. The dialects differ mainly in where the system
 * prompt goes, what the roles are called and how the limits are named.
 */
#include "ai/request.h"

#include <algorithm>

namespace tessaron::ai {
namespace {

using json::Array;
using json::Object;

// Holds the values after build_request has clamped them, so the body builders need not check the
// range again.
struct Sampling {
    double temperature;
    uint32_t max_tokens;
};

// The role goes out as it is stored; the Gemini list below maps it instead.
Array build_role_content_messages(const std::vector<AiChatMessage>& messages) {
    Array list;
    for (const AiChatMessage& message : messages) list.push_back(json::to_value(message));
    return list;
}

Array gemini_parts(const std::string& text) {
    // The arguments are a count and a value: a list of one part.
    return Array(1, Object{{"text", text}});
}

Array build_gemini_contents(const std::vector<AiChatMessage>& messages) {
    Array list;
    for (const AiChatMessage& message : messages) {
        // Gemini calls the assistant "model", and each message holds a list of parts instead of a
        // plain string.
        list.push_back(
            Object{{"role", message.is_assistant() ? "model" : "user"}, {"parts", gemini_parts(message.content)}});
    }
    return list;
}

Object openai_body(const Endpoint& endpoint, const Conversation& conversation, Sampling sampling) {
    // This dialect has no separate field for the system prompt, so it becomes the first message.
    // The list is copied because the conversation is const: three messages go out as four.
    std::vector<AiChatMessage> messages = conversation.messages;
    messages.insert(messages.begin(), {"system", conversation.system_prompt});
    return {
        {"model", endpoint.model},
        {"messages", build_role_content_messages(messages)},
        {"temperature", sampling.temperature},
        {"max_tokens", sampling.max_tokens},
        {"stream", endpoint.streaming},
    };
}

Object anthropic_body(const Endpoint& endpoint, const Conversation& conversation, Sampling sampling) {
    // Anthropic accepts temperatures up to 1.0, while the setting may reach 2.0: a setting of 1.5
    // is sent as 1.0 here and as 1.5 to the others.
    return {
        {"model", endpoint.model},
        {"system", conversation.system_prompt},
        {"messages", build_role_content_messages(conversation.messages)},
        {"temperature", std::min(sampling.temperature, 1.0)},
        {"max_tokens", sampling.max_tokens},
        {"stream", endpoint.streaming},
    };
}

// Neither the model nor the streaming flag appears in this body, because gemini_endpoint_url takes
// both for the URL.
Object gemini_body(const Conversation& conversation, Sampling sampling) {
    return {
        {"systemInstruction", Object{{"parts", gemini_parts(conversation.system_prompt)}}},
        {"contents", build_gemini_contents(conversation.messages)},
        {"generationConfig", Object{{"temperature", sampling.temperature}, {"maxOutputTokens", sampling.max_tokens}}},
    };
}

}  // namespace

http::Request build_request(const Endpoint& endpoint, const AiSettings& settings, std::string_view api_key,
                            const Conversation& conversation) {
    // Out-of-range settings are moved to the nearest bound and not refused: 100 tokens become 128,
    // and 10000 become 8192.
    const Sampling sampling{std::clamp(settings.temperature, 0.0F, 2.0F), std::clamp(settings.max_tokens, 128U, 8192U)};
    http::Request request{.method = "POST", .url = endpoint.url, .headers = {{"Content-Type", "application/json"}}};
    if (endpoint.streaming) request.headers.push_back({"Accept", "text/event-stream, application/json"});

    switch (endpoint.kind) {
        case AiProviderKind::openai_compatible:
            // With no key the header is left out altogether, as a local server needs none;
            // otherwise a bare "Bearer " would be sent.
            if (!api_key.empty()) request.credentials.push_back({"Authorization", fmt::format("Bearer {}", api_key)});
            request.body = json::to_text(openai_body(endpoint, conversation, sampling));
            break;
        case AiProviderKind::anthropic:
            request.credentials.push_back({"x-api-key", std::string(api_key)});
            request.headers.push_back({"anthropic-version", "2023-06-01"});
            request.body = json::to_text(anthropic_body(endpoint, conversation, sampling));
            break;
        case AiProviderKind::gemini:
            request.credentials.push_back({"x-goog-api-key", std::string(api_key)});
            request.body = json::to_text(gemini_body(conversation, sampling));
            break;
    }
    return request;
}

}  // namespace tessaron::ai
