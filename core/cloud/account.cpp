/*
 * Signs the user in and out at the account service and hands out access tokens. The account file
 * is the one record of the sign-in: it is read anew for each token request, and no copy is kept in
 * the object. Signing in and signing up share login(), and deleting the account first gets a token
 * as any other request would. File work runs through blocking(), under `turn_`.
 */
#include "cloud/account.h"

#include "base/async.h"
#include "base/text.h"
#include "cloud/account_http.h"
#include "cloud/oauth.h"

namespace tessaron::cloud {

Task<AccountStatus> MakerAccount::sign_in(std::string_view account, const Secret& password) {
    if (is_blank(account) || password.empty()) co_return fail("请输入账号与密码");
    co_return co_await login("/login", {{"account", trim(account)}, {"password", password.text()}});
}

Task<AccountStatus> MakerAccount::sign_up(std::string_view username, const Secret& password, std::string_view email) {
    if (trim(username).size() < 3 || password.text().size() < 6) co_return fail("用户名至少 3 位，密码至少 6 位");
    co_return co_await login("/register",
                             {{"username", trim(username)}, {"password", password.text()}, {"email", trim(email)}});
}

Task<AccountStatus> MakerAccount::login(std::string_view path, json::Object credentials) {
    const StoredAccount account =
        CO_TRY(co_await authorize(services_.account_auth_base_url, path, std::move(credentials)));
    // The turn is taken after the service has answered, so a slow or refused sign-in holds up
    // nobody and leaves the earlier account in the file.
    const auto turn = CO_TRY(co_await turn_.acquire());
    CO_TRY(co_await blocking([&] { return save_stored_account(storage_, account); }));
    co_return account_status_from_stored(account);
}

Task<void> MakerAccount::sign_out() {
    // A refresh under way saves its tokens first, and the file is then removed.
    const auto turn = CO_TRY(co_await turn_.acquire());
    co_return co_await blocking([&] { return delete_stored_account(storage_); });
}

Task<std::string> MakerAccount::delete_account(const Secret& password) {
    if (password.empty()) co_return fail("请输入当前登录密码以确认注销");
    // No turn is held here, because both this call and sign_out() take it themselves.
    const Secret token = CO_TRY(co_await valid_access_token());
    http::Request request = json_post(services_.account_auth_base_url + "/delete-account",
                                      {{"password", password.text()}, {"confirm", "DELETE"}});
    request.credentials = {bearer(token)};
    const AccountReply reply = CO_TRY(co_await ask_service(std::move(request)));
    if (!reply.has_code(0)) co_return fail("{}", reply.message_or("注销账号失败，请核对当前密码"));
    std::ignore = co_await sign_out();  // the account is gone, and its tokens are worthless
    co_return reply.message_or("账号已永久注销");
}

Task<Secret> MakerAccount::valid_access_token() {
    // Held through the refresh request as well, so a second caller waits, then finds the renewed
    // token in the file and sends no request of its own.
    const auto turn = CO_TRY(co_await turn_.acquire());
    const auto account = co_await blocking([&] { return load_stored_account(storage_); });
    if (!account) co_return fail("请先登录 Tessaron 通行证账号");
    if (has_usable_access_token(*account)) co_return account->access_token;
    if (account->refresh_token.empty()) co_return fail("登录会话已过期，请重新登录 Tessaron 账号");

    // An error, such as a lost connection, returns here and keeps the file, so a later call can
    // try again. An empty result means refusal and ends the sign-in below.
    const auto renewed = CO_TRY(co_await refresh_tokens(services_.account_auth_base_url, *account));
    if (!renewed) {
        // Deletes directly, since sign_out() would wait for the turn already held here.
        std::ignore = co_await blocking([&] { return delete_stored_account(storage_); });
        co_return fail("登录会话已失效，请重新登录 Tessaron 账号");
    }
    CO_TRY(co_await blocking([&] { return save_stored_account(storage_, *renewed); }));
    co_return renewed->access_token;
}

}  // namespace tessaron::cloud
