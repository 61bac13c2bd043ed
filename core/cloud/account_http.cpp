/*
 * Sends requests to the account service and turns what comes back into an AccountReply.
 * ask_service reports just transport trouble as an error; a refusal by the service arrives as a
 * normal reply, so callers have to check has_code() and can word the failure with message_or().
 */
#include "cloud/account_http.h"

#include "base/text.h"
#include "base/utf8.h"
#include "cloud/maker_services.h"

namespace tessaron::cloud {
namespace {

Async<AccountReply> read_account_response(http::Response& response) {
    // A body that cannot be read counts as empty text, which is no JSON, so the reply keeps its
    // status and gets a null body.
    const Secret text = (co_await response.read_all()).value_or("");
    co_return AccountReply{response.status, json::parse(text.text()).value_or(nullptr)};
}

}  // namespace

std::string AccountReply::message_or(std::string_view fallback) const {
    const std::string said = text_member(body, "message", "");
    // The service's words are escaped and cut to peer_text's default length before a user sees
    // them; the fallback is returned as it stands.
    return is_blank(said) ? std::string(fallback) : peer_text(said);
}

std::string text_member(const json::Value& object, std::string_view key, std::string_view fallback) {
    return std::string(json::as_text(json::member(object, key)).value_or(fallback));
}

http::Options account_http_options(size_t max_redirects) {
    return {.user_agent = user_agent(), .connect_limit = 10s, .total_limit = 20s, .max_redirects = max_redirects};
}

http::Request json_post(std::string url, const json::Object& body) {
    return {.method = "POST",
            .url = std::move(url),
            .headers = {{"Content-Type", "application/json"}},
            .body = json::to_text(body)};
}

http::Header bearer(const Secret& access_token) {
    return {"Authorization", "Bearer " + access_token.text()};
}

Task<AccountReply> ask_service(http::Request request, size_t max_redirects) {
    auto sent = co_await http::send(std::move(request), account_http_options(max_redirects));
    auto response = CO_TRY(with_context(std::move(sent), "网络连接失败"));
    co_return co_await read_account_response(response);
}

}  // namespace tessaron::cloud
