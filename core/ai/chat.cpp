/*
 * Carries one chat request from settings to reply. ai_chat_core gathers the stored settings, key,
 * secrets and own places and hands them to ai_chat_request, which checks the input, builds the
 * redacted conversation and lets an Exchange send it. The exchange reads the answer as a stream or
 * in one piece, and the commands are then extracted from the finished text. Failures travel back
 * as results with the key taken out of the quoted URL or reply.
 */
#include "ai/chat.h"

#include "ai/reply_text.h"
#include "ai/request.h"
#include "ai/suggestions.h"
#include "base/async.h"
#include "base/clock.h"
#include "base/product.h"
#include "base/text.h"
#include "base/utf8.h"
#include "http/client.h"
#include "mcp/local_places.h"
#include "storage/host_store.h"
#include "storage/settings_store.h"

namespace tessaron::ai {
namespace {

constexpr size_t max_excerpt_chars = 360;

struct Answer {
    std::string text;
    std::string model;
};

/// Sends one request and reads its answer, whole or streamed.
struct Exchange {
    // The three members refer to what the caller owns. ai_chat_request keeps them in its coroutine
    // frame until run has finished; a caller that returned the task without awaiting it would
    // leave them dangling.
    const Endpoint& endpoint;
    std::string_view api_key;
    const DeltaSink& on_delta;

    // The time limit follows what was asked for, not what comes: a service that answers a
    // streaming request in one piece still has streamed_total.
    Task<Answer> run(http::Request request, ChatLimits limits) const {
        const http::Options options{
            .user_agent = fmt::format("{}/{}", product::name, product::version),
            .connect_limit = limits.connect,
            .total_limit = endpoint.streaming ? limits.streamed_total : limits.total,
        };
        http::Response response =
            CO_TRY(with_context(co_await http::send(std::move(request), options), "failed connecting to AI endpoint {}",
                                without_key(endpoint.url)));
        if (!response.is_success()) {
            // A body that cannot be read counts as empty, so that the HTTP status is still
            // reported.
            const std::string body = (co_await response.read_all()).value_or("");
            co_return fail("AI API returned HTTP {}: {}", response.status, excerpt(body));
        }
        const auto types = response.values_of("Content-Type");
        // Both must hold: a stream was asked for and the service says it sends one. Searching
        // within the header also accepts a value such as text/event-stream; charset=utf-8.
        const bool streamed = endpoint.streaming && !types.empty() && types.front().contains("text/event-stream");
        co_return co_await (streamed ? read_stream(response) : read_whole(response));
    }

    Task<Answer> read_stream(http::Response& response) const {
        StreamReader reader(endpoint.kind, on_delta);
        for (;;) {
            const std::string bytes =
                CO_TRY(with_context(co_await response.read_some(), "failed reading AI stream chunk"));
            // An empty read marks the end of the body.
            if (bytes.empty()) break;
            if (const auto fed = reader.feed(bytes); !fed)
                co_return fail("AI API reported an error in its stream: {}", excerpt(fed.error().message()));
        }
        // Checked only at the end, so the sink may already have received blank pieces when this
        // fails.
        const auto text = non_blank(reader.text());
        if (!text) co_return fail("AI SSE stream completed with empty content");
        co_return Answer{*text, endpoint.model};
    }

    Task<Answer> read_whole(http::Response& response) const {
        const std::string body = CO_TRY(with_context(co_await response.read_all(), "failed reading AI response body"));
        const json::Value value =
            CO_TRY(with_context(json::parse(utf8_lossy(body)), "failed parsing AI JSON response"));
        const auto text = parse_ai_response_text(endpoint.kind, value);
        if (!text) co_return fail("AI response contained no assistant message content");
        if (on_delta) on_delta(*text);
        // The model that the service names wins over the one asked for, as a service may resolve
        // an alias.
        co_return Answer{*text, std::string(json::as_text(json::member(value, "model")).value_or(endpoint.model))};
    }

    /// Some services quote the key that they refuse.
    std::string without_key(std::string_view text) const {
        // Without a key there is nothing to hide, and an empty search text would be meaningless.
        return api_key.empty() ? std::string(text) : replace_all(text, api_key, "[REDACTED]");
    }

    std::string excerpt(std::string_view complaint) const {
        // The key is replaced before the text is shortened, as a cut could leave part of it
        // unrecognised.
        return peer_text(without_key(complaint), max_excerpt_chars);
    }
};

}  // namespace

Task<AiChatReply> ai_chat_request(AiSettings settings, std::optional<Secret> api_key, AiChatRequest request,
                                  DeltaSink on_delta, ChatLimits limits, std::vector<Secret> saved,
                                  std::vector<std::string> own_places) {
    if (is_blank(request.prompt)) co_return fail("AI prompt cannot be empty");
    const Endpoint endpoint = CO_TRY(Endpoint::from(settings, on_delta != nullptr));
    // A view into api_key, which as a parameter of the coroutine lives as long as the exchange. A
    // key of blanks counts as none.
    const std::string_view key = trim(text_of(api_key));
    if (key.empty() && endpoint.needs_key)
        co_return fail(
            "尚未配置 AI API Key，请先在 AI 助手顶部或设置页填入对应模型提供商的 API Key（本地 Ollama 无需 Key）。");
    // The key itself, and every secret that the program keeps, whatever form the redaction would miss.
    std::vector<std::string_view> known{key};
    for (const Secret& secret : saved) known.push_back(secret.text());
    // The known secrets are passed whatever redact_context says; the setting governs just the
    // search for secrets by their form.
    const Conversation conversation = build_conversation(request, settings.redact_context, known);

    // Started after the conversation is built. Since duration_ms is initialised after commands, it
    // includes the time to extract them.
    const Stopwatch watch;
    const Exchange exchange{endpoint, key, on_delta};
    const Answer answer = CO_TRY(co_await exchange.run(build_request(endpoint, settings, key, conversation), limits));
    co_return AiChatReply{
        .reply = answer.text,
        .model = answer.model,
        .provider = settings.provider,
        .commands = extract_ai_commands(answer.text, own_places),
        .redacted_secret_count = conversation.redacted_count,
        .duration_ms = watch.millis(),
    };
}

// The storage is held by reference across the awaits, so it must outlive the task. A key that
// cannot be decrypted ends the request before anything is sent.
Task<AiChatReply> ai_chat_core(const CoreStorage& storage, AiChatRequest request, DeltaSink on_delta) {
    AiSettings settings = get_settings_view(storage).ai;
    auto api_key = CO_TRY(decrypt_ai_api_key(storage));
    std::vector<Secret> saved = co_await blocking([&] { return saved_secrets(storage); });
    std::vector<std::string> own_places =
        co_await blocking([&] { return mcp::find_own_places_elsewhere(storage.data_dir); });
    co_return co_await ai_chat_request(std::move(settings), std::move(api_key), std::move(request), std::move(on_delta),
                                       {}, std::move(saved), std::move(own_places));
}

}  // namespace tessaron::ai
