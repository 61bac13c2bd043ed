/*
 * Works out from the settings which dialect a service speaks, which model to ask for, the full URL
 * and whether a key is needed. Endpoint::from detects the dialect first, as the default model and
 * the form of the URL depend on it. Services with their own dialect are rows of one table; the
 * rest are treated as OpenAI-compatible.
 */
#include "ai/endpoint.h"

#include <algorithm>
#include <array>

#include "base/text.h"

namespace tessaron::ai {
namespace {

using enum AiProviderKind;

/// A service with a dialect of its own.
struct NativeService {
    AiProviderKind kind;
    // Names and domain must be in lower case, as they are compared with lowered text.
    std::array<std::string_view, 2> provider_names;
    std::string_view domain;
    std::string_view default_base;
    std::string_view default_model;
};

constexpr std::array native_services{
    NativeService{anthropic,
                  {"anthropic", "claude"},
                  "anthropic.com",
                  "https://api.anthropic.com/v1",
                  "claude-sonnet-4-20250514"},
    NativeService{gemini,
                  {"gemini", "google"},
                  "generativelanguage.googleapis.com",
                  "https://generativelanguage.googleapis.com/v1beta",
                  "gemini-2.5-flash"},
};

// The kind must have a row in the table: for openai_compatible the search would find nothing and
// the dereference would be undefined.
const NativeService& service_of(AiProviderKind kind) {
    return *std::ranges::find(native_services, kind, &NativeService::kind);
}

Result<std::string> checked_base(std::string_view base_url, std::string_view when_empty) {
    const std::string_view base = trim_end(trim(base_url), "/");
    if (base.empty()) return std::string(when_empty);
    if (!base.starts_with("https://") && !base.starts_with("http://"))
        return fail("AI API base URL must start with https:// or http://");
    return std::string(base);
}

std::string model_of(AiProviderKind kind, const AiSettings& settings) {
    if (auto model = non_blank(settings.model)) return *model;
    return std::string(kind == openai_compatible ? default_ai_model : service_of(kind).default_model);
}

bool is_local(std::string_view url) {
    return url.starts_with("http://127.0.0.1") || url.starts_with("http://localhost") ||
           url.starts_with("http://[::1]");
}

}  // namespace

// Either the name or the address is enough, and the first matching row wins: provider gemini with
// a base at anthropic.com gives anthropic.
AiProviderKind detect_ai_provider_kind(std::string_view provider, std::string_view base_url) {
    const std::string name = ascii_lower(trim(provider));
    const std::string url = ascii_lower(base_url);
    for (const NativeService& service : native_services) {
        if (std::ranges::count(service.provider_names, name) > 0 || url.contains(service.domain)) return service.kind;
    }
    return openai_compatible;
}

Result<std::string> openai_chat_url(std::string_view base_url) {
    const std::string base = TRY(checked_base(base_url, ""));
    // There is no default address for this dialect, so an empty base is an error.
    if (base.empty()) return fail("AI API base URL cannot be empty");
    return base.ends_with("/chat/completions") ? base : base + "/chat/completions";
}

Result<std::string> anthropic_messages_url(std::string_view base_url) {
    const std::string base = TRY(checked_base(base_url, service_of(anthropic).default_base));
    if (base.ends_with("/messages")) return base;
    return base + (base.ends_with("/v1") ? "/messages" : "/v1/messages");
}

Result<std::string> gemini_endpoint_url(std::string_view base_url, std::string_view model, bool streaming) {
    const std::string base = TRY(checked_base(base_url, service_of(gemini).default_base));
    // A base that names a method is complete, so the model and the streaming flag have no effect
    // on it. If such an address answers in one piece, the reader goes by the reply's content type.
    if (base.contains(":generateContent") || base.contains(":streamGenerateContent")) return base;
    constexpr std::string_view collection = "models/";
    // The path adds this prefix itself, so models/models/m is first reduced to m.
    model = trim(model);
    while (model.starts_with(collection)) model.remove_prefix(collection.size());
    return fmt::format("{}/models/{}:{}", base, model, streaming ? "streamGenerateContent?alt=sse" : "generateContent");
}

Result<Endpoint> Endpoint::from(const AiSettings& settings, bool streaming) {
    const AiProviderKind kind = detect_ai_provider_kind(settings.provider, settings.base_url);
    const std::string model = model_of(kind, settings);
    const std::string url = TRY(kind == anthropic ? anthropic_messages_url(settings.base_url)
                                : kind == gemini  ? gemini_endpoint_url(settings.base_url, model, streaming)
                                                  : openai_chat_url(settings.base_url));
    // The model is kept beside the URL, even for Gemini, where it is usually part of the path. A
    // local address or the exact provider name ollama lifts the need for a key.
    return Endpoint{kind, model, url, streaming, !is_local(url) && settings.provider != "ollama"};
}

}  // namespace tessaron::ai
