#pragma once

#include "cloud/account.h"

// The signed-in user's tickets at the maker's feedback API.

namespace tessaron::cloud {

struct FeedbackSubmitInput {
    std::string category;
    uint8_t rating = 0;
    std::string title;
    std::string content;
    std::string contact;
    bool include_diagnostics = false;
    std::optional<json::Value> diagnostics_summary;

    void keys(auto& key) {
        key("category", category, json::required);
        key("rating", rating, json::required);
        key("title", title, json::required);
        key("content", content, json::required);
        key("contact", contact, json::required);
        key("includeDiagnostics", include_diagnostics, json::required);
        key("diagnosticsSummary", diagnostics_summary);
    }
};

/// Gives the API's whole reply.
Task<json::Value> submit_app_feedback(MakerAccount& account, FeedbackSubmitInput input);

/// Gives the reply's `data`.
Task<json::Value> list_my_feedbacks(MakerAccount& account);

Task<void> mark_feedback_read(MakerAccount& account, std::optional<int64_t> feedback_id, bool all);

}  // namespace tessaron::cloud
