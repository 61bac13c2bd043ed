#pragma once

#include "crypto/secret.h"
#include "http/client.h"

// Requests to the account service and the feedback API.

namespace tessaron::cloud {

struct AccountReply {
    int status = 0;
    json::Value body;  ///< null when it is not JSON

    /// Whether the status is 200 and the body's `code` is the one that means success.
    bool has_code(const json::Value& success) const { return status == 200 && json::member(body, "code") == success; }
    /// The service's own words if it has any.
    std::string message_or(std::string_view fallback) const;
};

/// The member's text; `fallback` when it is missing or of another type.
std::string text_member(const json::Value& object, std::string_view key, std::string_view fallback = "");

http::Options account_http_options(size_t max_redirects = 0);
http::Request json_post(std::string url, const json::Object& body);
http::Header bearer(const Secret& access_token);

/// Fails only when no reply arrives.
Task<AccountReply> ask_service(http::Request request, size_t max_redirects = 0);

}  // namespace tessaron::cloud
