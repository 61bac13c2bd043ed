/*
 * Finds the text, or the reported error, in the JSON that a chat service returns. Whole responses
 * and stream events share the same lookups, since some dialects use one shape for both. The
 * lookups are chained without checks in between, so a missing member ends up as empty text and not
 * as a failure.
 */
#include "ai/reply_text.h"

#include "base/text.h"

namespace tessaron::ai {
namespace {

using json::as_text;
using json::element;
using json::member;

/// The `content` of the first of `holders` in which that is a string.
std::string first_content(std::initializer_list<const json::Value*> holders) {
    for (const json::Value* holder : holders) {
        if (const auto content = as_text(member(*holder, "content"))) return std::string(*content);
    }
    return "";
}

std::string joined_texts(const json::Value& parts) {
    std::string text;
    // Parts [{"text": "Hel"}, {"text": "lo"}] give "Hello"; a part without a text adds nothing.
    if (!parts.is_array()) return text;
    for (const json::Value& part : parts.get_array()) text += as_text(member(part, "text")).value_or("");
    return text;
}

const json::Value& first_choice(const json::Value& response) {
    return element(member(response, "choices"), 0);
}

std::string whole_text(AiProviderKind kind, const json::Value& response) {
    switch (kind) {
        case AiProviderKind::openai_compatible:  // the second place is Ollama's own
            return first_content({&member(first_choice(response), "message"), &member(response, "message")});
        case AiProviderKind::anthropic: return joined_texts(member(response, "content"));
        case AiProviderKind::gemini:
            return joined_texts(member(member(element(member(response, "candidates"), 0), "content"), "parts"));
    }
    // Each kind returns above, so a new kind needs its own case: reaching this line is undefined
    // behaviour.
    std::unreachable();
}

}  // namespace

std::optional<std::string> parse_ai_response_text(AiProviderKind kind, const json::Value& response) {
    return non_blank(whole_text(kind, response));
}

// The text is not trimmed, because a space at the edge of a piece belongs to the reply: "Hello" is
// followed by " world".
std::string parse_ai_stream_event(AiProviderKind kind, const json::Value& event) {
    if (kind == AiProviderKind::anthropic) {
        if (as_text(member(event, "type")) != "content_block_delta") return "";
        return std::string(as_text(member(member(event, "delta"), "text")).value_or(""));
    }
    // An empty delta is returned as it is. An event with no delta text falls through to the places
    // of a whole response, which is also where Gemini keeps the text of its stream events.
    if (kind == AiProviderKind::openai_compatible) {
        if (const auto delta = as_text(member(member(first_choice(event), "delta"), "content")))
            return std::string(*delta);
    }
    return whole_text(kind, event);
}

std::optional<std::string> reported_error(const json::Value& event) {
    const json::Value& error = member(event, "error");
    // A null, blank or empty-object error counts as none, and a plain string is itself the
    // message.
    if (!error.is_object() || error.get_object().empty()) return non_blank(as_text(error));
    // An object without a message is shown as its JSON, so {"code": 500} still tells the user
    // something.
    return non_blank(as_text(member(error, "message"))).value_or(json::to_text(error));
}

}  // namespace tessaron::ai
