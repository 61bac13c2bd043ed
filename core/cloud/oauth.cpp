/*
 * Signs in or registers, and renews tokens, by talking to the account service directly. authorize
 * makes fresh PKCE values, fetches a CSRF token with them, posts the credentials with that token
 * to get a code, and trades the code and the verifier for tokens. refresh_tokens goes straight to
 * the same token address, and both paths store what they receive through take_tokens. Accounts are
 * returned to the caller, not saved here.
 */
#include "cloud/oauth.h"

#include "base/base64.h"
#include "base/clock.h"
#include "base/percent.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/uuid.h"
#include "cloud/account_http.h"
#include "crypto/digest.h"

namespace tessaron::cloud {
namespace {

constexpr std::string_view client_id = "tessaron-desktop";
constexpr std::string_view redirect_uri = "http://127.0.0.1:41889/callback";  // only an identifier
constexpr std::string_view scope = "openid profile email offline_access";
constexpr std::string_view csrf_cookie = "maker_auth_csrf=";
constexpr std::string_view no_token = "签发登录令牌失败";
// Used when the reply gives no readable `expires_in`.
constexpr uint64_t default_lifetime_seconds = 900;
constexpr uint64_t refresh_margin_seconds = 60;

struct PkceParams {
    std::string code_verifier;
    std::string code_challenge;
    std::string state;
};

// A UUID without dashes has 32 hex digits; two make 64, cut to 52, within the 43 to 128 that PKCE
// allows. The challenge is the SHA-256 digest in URL-safe base64: 32 bytes give 44 characters, and
// dropping the one "=" leaves 43.
PkceParams generate_pkce_params() {
    const auto random_digits = [] { return replace_all(new_uuid(), "-", ""); };
    const std::string verifier = (random_digits() + random_digits()).substr(0, 52);
    const std::string digest = base64_encode(sha256(verifier));
    return {verifier, replace_all(replace_all(trim_end(digest, "="), "+", "-"), "/", "_"), random_digits()};
}

// A clock set before 1970 gives 0; a plain cast would wrap to a huge number and make stored tokens
// look expired.
uint64_t now_seconds() {
    return static_cast<uint64_t>(std::max<int64_t>(unix_seconds(), 0));
}

// Takes the first value that is not blank, so an emptied cookie does not hide a later one. A
// header with control characters other than tab, or with bytes outside ASCII, is skipped whole.
std::optional<std::string> find_csrf_token(const http::ResponseHead& head) {
    const auto is_visible = [](char c) { return c == '\t' || (c >= ' ' && c <= '~'); };
    for (const std::string_view cookie : head.values_of("Set-Cookie")) {
        if (!std::ranges::all_of(cookie, is_visible)) continue;
        for (const std::string_view part : split(cookie, ";")) {
            if (!trim(part).starts_with(csrf_cookie)) continue;
            if (auto token = non_blank(trim(part).substr(csrf_cookie.size()))) return token;
        }
    }
    return std::nullopt;
}

// Only the cookie counts here; the status of the response is not looked at. The challenge and
// state sent now must come from the same `pkce` that the later steps use, or the service cannot
// match them.
Task<std::string> request_csrf_token(const std::string& base_url, const PkceParams& pkce) {
    std::string url = fmt::format(
        "{}/authorize?client_id={}&redirect_uri={}&response_type=code&scope={}&code_challenge={}"
        "&code_challenge_method=S256&state={}&prompt=login",
        base_url, client_id, percent_encode_component(redirect_uri), replace_all(scope, " ", "+"), pkce.code_challenge,
        pkce.state);
    auto sent = co_await http::send({.url = std::move(url)}, account_http_options());
    const auto response = CO_TRY(with_context(std::move(sent), "无法连接 Tessaron 认证中心"));
    if (auto token = find_csrf_token(response)) co_return *std::move(token);
    co_return fail("未能获取认证会话令牌，请稍后重试");
}

// The state is checked before the code is read, so a redirect that belongs to another sign-in
// never yields its code. The state is compared as written, without decoding, which works because
// it consists of hex digits.
Result<std::string> read_authorization_code(const AccountReply& reply, std::string_view state) {
    if (!reply.has_code(0)) return fail("{}", reply.message_or("认证失败，请核对账号信息"));
    const auto redirect = json::as_text(json::member(reply.body, "redirect_to"));
    if (!redirect) return fail("认证服务未返回授权码");
    const auto echoed_state = url_query_param(*redirect, "state");
    if (!echoed_state) return fail("回调地址缺少 OAuth state 校验参数");
    if (*echoed_state != state) return fail("OAuth state 校验失败（可能存在 CSRF 或会话错乱），请重试登录");
    const auto code = url_query_param(*redirect, "code");
    if (!code) return fail("回调地址缺少授权码");
    return std::string(*code);
}

// The CSRF token travels twice, in the form and as the cookie, so that the service can compare the
// two.
Task<std::string> request_code(std::string url, json::Object form, const PkceParams& pkce, std::string csrf_token) {
    form.insert({{"client_id", client_id},
                 {"redirect_uri", redirect_uri},
                 {"state", pkce.state},
                 {"code_challenge", pkce.code_challenge},
                 {"scope", scope},
                 {"csrf_token", csrf_token}});
    http::Request request = json_post(std::move(url), form);
    request.credentials = {{"Cookie", std::string(csrf_cookie) + csrf_token}};
    const AccountReply reply = CO_TRY(co_await ask_service(std::move(request)));
    co_return read_authorization_code(reply, pkce.state);
}

/// The refresh token stays unless the reply brings a new one.
Result<void> take_tokens(StoredAccount& account, const json::Value& reply) {
    // Overwritten before it is checked, so after a failure the account is half changed; both
    // callers then drop it.
    account.access_token = text_member(reply, "access_token");
    if (account.access_token.empty()) return fail("{}", no_token);
    account.refresh_token = text_member(reply, "refresh_token", account.refresh_token.text());
    const uint64_t lifetime = json::as_uint(json::member(reply, "expires_in")).value_or(default_lifetime_seconds);
    const uint64_t now = now_seconds();
    // Capped so that the sum cannot wrap: with `now` 10 below the maximum, a lifetime of 100 adds
    // only 10.
    account.expires_at = now + std::min(lifetime, std::numeric_limits<uint64_t>::max() - now);
    return ok();
}

Result<StoredAccount> read_new_account(const AccountReply& reply) {
    if (reply.status != 200) {
        // `error_description` is preferred wherever it is present. If it is blank, the general
        // text is shown and `message` is not tried.
        const bool described = reply.body.is_object() && reply.body.get_object().contains("error_description");
        const std::string said = text_member(reply.body, described ? "error_description" : "message", "");
        return fail("{}", is_blank(said) ? std::string(no_token) : peer_text(said));
    }
    const json::Value& user = json::member(reply.body, "user");
    StoredAccount account{
        .sub = text_member(user, "sub"),
        .name = text_member(user, "name"),
        .email = text_member(user, "email"),
        .role = text_member(user, "role", "USER"),
    };
    // The tokens stand at the top level of the reply, beside `user` and not inside it.
    TRY(take_tokens(account, reply.body));
    return account;
}

}  // namespace

// The fragment is cut off first, so a "?" after "#" starts no query. Each piece is split at its
// first "=", so later ones stay in the value. The result is a view into `url`, which must outlive
// it.
std::optional<std::string_view> url_query_param(std::string_view url, std::string_view name) {
    const auto parts = split_once(url.substr(0, url.find('#')), "?");
    if (!parts) return std::nullopt;
    for (const std::string_view piece : split(parts->second, "&")) {
        const auto pair = split_once(piece, "=");
        if (pair && pair->first == name && !pair->second.empty()) return pair->second;
    }
    return std::nullopt;
}

Task<StoredAccount> authorize(const std::string& base_url, std::string_view path, json::Object credentials) {
    const PkceParams pkce = generate_pkce_params();
    const std::string csrf_token = CO_TRY(co_await request_csrf_token(base_url, pkce));
    const std::string code =
        CO_TRY(co_await request_code(base_url + std::string(path), std::move(credentials), pkce, csrf_token));
    // The verifier leaves the program only here; the service hashes it and compares it with the
    // challenge from the first step. The redirect address must equal the one sent before.
    const json::Object grant{{"grant_type", "authorization_code"},
                             {"code", code},
                             {"client_id", client_id},
                             {"redirect_uri", redirect_uri},
                             {"code_verifier", pkce.code_verifier}};
    const AccountReply reply = CO_TRY(co_await ask_service(json_post(base_url + "/token", grant)));
    co_return read_new_account(reply);
}

Task<std::optional<StoredAccount>> refresh_tokens(const std::string& base_url, StoredAccount account) {
    const json::Object grant{
        {"grant_type", "refresh_token"}, {"client_id", client_id}, {"refresh_token", account.refresh_token.text()}};
    const AccountReply reply = CO_TRY(co_await ask_service(json_post(base_url + "/token", grant)));
    // These answers mean that the refresh token itself was refused, so the result is empty. A 503,
    // say, is an error instead, which lets the caller tell an outage from a lost sign-in.
    if (reply.status == 400 || reply.status == 401 || reply.status == 403) co_return std::nullopt;
    if (reply.status != 200) co_return fail("认证服务暂时不可用 (HTTP {})，请稍后重试", reply.status);
    CO_TRY(take_tokens(account, reply.body));
    co_return account;
}

bool has_usable_access_token(const StoredAccount& account) {
    // The margin leaves time to use the token: one that expires at 1000 is usable at 939, but not
    // at 940, as 940 + 60 is not below 1000.
    return !account.access_token.empty() && now_seconds() + refresh_margin_seconds < account.expires_at;
}

}  // namespace tessaron::cloud
