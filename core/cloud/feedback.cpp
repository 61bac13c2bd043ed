/*
 * Sends the signed-in user's tickets to the feedback API, lists them and marks them read. Each
 * operation first asks the account for a valid access token and returns that error before any
 * feedback request is made. ask_api then adds the token, and the reply is judged by the code in
 * its body or, for marking read, by its HTTP status.
 */
#include "cloud/feedback.h"

#include "base/product.h"
#include "base/text.h"
#include "base/utf8.h"
#include "cloud/account_http.h"
#include "platform/machine.h"

namespace tessaron::cloud {
namespace {

// Compared as text, zeros and all; the sign-in reply in oauth.cpp is compared with the number 0
// instead.
constexpr auto success_code = "00000";
constexpr size_t max_redirects = 3;

// The base address ends without a slash, so `path` has to begin with one.
std::string api_url(const MakerAccount& account, std::string_view path) {
    return account.services().feedback_api_base_url + std::string(path);
}

// The assignment replaces whatever credentials the request already held, so callers leave them
// unset.
Task<AccountReply> ask_api(const Secret& token, http::Request request) {
    request.credentials = {bearer(token)};
    return ask_service(std::move(request), max_redirects);
}

// Without consent the ticket still has the member, as an empty string. With it, the caller's own
// summary wins over the four facts gathered here.
json::Value diagnostics_of(const FeedbackSubmitInput& input) {
    if (!input.include_diagnostics) return "";
    return input.diagnostics_summary.value_or(json::Object{{"app", product::name},
                                                           {"version", product::version},
                                                           {"os", platform::os_name()},
                                                           {"arch", platform::architecture_name()}});
}

// The rating is held to 1 to 5, so the input's default of 0 goes out as 1 and 9 goes out as 5.
json::Object ticket_of(const FeedbackSubmitInput& input) {
    return {
        {"app_key", app_key},
        {"app_name", product::name},
        {"category", input.category},
        {"rating", std::clamp<int>(input.rating, 1, 5)},
        {"title", trim(input.title)},
        {"content", trim(input.content)},
        {"contact", trim(input.contact)},
        {"app_version", product::version},
        {"os", platform::os_name()},
        {"arch", platform::architecture_name()},
        {"channel", "desktop"},
        {"diagnostics", diagnostics_of(input)},
    };
}

}  // namespace

Task<json::Value> submit_app_feedback(MakerAccount& account, FeedbackSubmitInput input) {
    const Secret token = CO_TRY(co_await account.valid_access_token());
    // Counted after trimming, so padding does not help: two letters between spaces count as 2 and
    // are refused before any ticket is sent.
    if (char_count(trim(input.content)) < 4) co_return fail("反馈内容请至少填写 4 个字");
    const AccountReply reply =
        CO_TRY(co_await ask_api(token, json_post(api_url(account, "/submit"), ticket_of(input))));
    if (!reply.has_code(success_code)) co_return fail("{}", reply.message_or("提交反馈失败，请检查登录状态后重试"));
    co_return reply.body;
}

Task<json::Value> list_my_feedbacks(MakerAccount& account) {
    const Secret token = CO_TRY(co_await account.valid_access_token());
    const http::Request request{.url = api_url(account, fmt::format("/mine?app_key={}", app_key)),
                                .headers = {{"Accept", "application/json"}}};
    const AccountReply reply = CO_TRY(co_await ask_api(token, request));
    if (!reply.has_code(success_code)) co_return fail("{}", reply.message_or("查询反馈列表失败"));
    // A successful reply without `data` becomes an empty list of the same shape, so callers need
    // no special case.
    if (const json::Value* data = reply.body.get_object().if_contains("data")) co_return *data;
    co_return json::Object{{"items", json::Array()}, {"unread_count", 0}};
}

Task<void> mark_feedback_read(MakerAccount& account, std::optional<int64_t> feedback_id, bool all) {
    const Secret token = CO_TRY(co_await account.valid_access_token());
    const json::Object body{{"id", json::to_value(feedback_id)}, {"all", all}};
    const AccountReply reply = CO_TRY(co_await ask_api(token, json_post(api_url(account, "/mark-read"), body)));
    // Integer division accepts 200 to 299: 204 / 100 is 2, while 302 / 100 is 3 and fails.
    if (reply.status / 100 == 2) co_return ok();
    co_return fail("{}", reply.message_or(fmt::format("标记已读失败 (HTTP {})", reply.status)));
}

}  // namespace tessaron::cloud
