/*
 * Connects the front end's cloud commands to sync, account, feedback and update calls. The
 * handlers mostly fill in defaults for arguments left out and pass the result on; push and pull
 * also tell the front end what to reload. The sync commands need an unlocked vault, the others do
 * not.
 */
#include "base/async.h"
#include "cloud/feedback.h"
#include "cloud/sync.h"
#include "cloud/update_check.h"
#include "commands/commands.h"
#include "mcp/http_runtime.h"
#include "storage/data_folder.h"

namespace tessaron {
namespace {

using cloud::AccountStatus;
using cloud::CloudSyncResult;
using Text = std::optional<std::string>;

Task<CloudSyncResult> sync_test(App& app) {
    return cloud::cloud_sync_test(app.storage());
}

Task<CloudSyncResult> sync_push(App& app, std::optional<bool> overwrite) {
    // Without the argument the push does not ask to overwrite. The event follows a successful push
    // only.
    auto result = co_await cloud::cloud_sync_push(app.storage(), overwrite.value_or(false));
    if (result) app.emit("settings-updated");
    co_return result;
}

Task<CloudSyncResult> sync_pull(App& app, std::optional<bool> merge, std::optional<uint64_t> revision,
                                std::optional<AgentSettings> agent_settings) {
    // A failed pull returns here, before the restart and the events. Arguments left out mean
    // merging and keeping the local agent settings, so replacing either takes an explicit request.
    CloudSyncResult result = CO_TRY(co_await cloud::cloud_sync_pull(
        app.storage(), merge.value_or(true),
        {.revision = revision, .agent_settings = agent_settings.value_or(AgentSettings::keep)}));
    // The restart is awaited before the events go out, so listeners that react to them find it
    // done.
    co_await app.mcp_endpoint().restart();
    app.emit("hosts-updated");
    app.emit("settings-updated");
    co_return result;
}

Async<AccountStatus> get_account(App& app) {
    return blocking([&] { return cloud::load_account_status(app.storage()); });
}

// `account` wins over `account_name`, even when it is present but empty: "" with "ann" signs in as
// "". With neither, the empty name is passed on and the account service has to judge it.
Task<AccountStatus> sign_in(App& app, Text account, Text account_name, Secret password) {
    // Awaited here rather than returned as a task, so the name and the password stay in this frame
    // until the call has ended. `sign_out` has no such arguments and can hand its task straight
    // on.
    co_return co_await app.maker_account().sign_in(account.value_or(account_name.value_or("")), password);
}

Task<AccountStatus> sign_up(App& app, std::string username, Secret password, std::string email) {
    co_return co_await app.maker_account().sign_up(username, password, email);
}

Task<void> sign_out(App& app) {
    return app.maker_account().sign_out();
}

Task<std::string> delete_account(App& app, Secret password) {
    co_return co_await app.maker_account().delete_account(password);
}

Task<json::Value> submit_feedback(App& app, cloud::FeedbackSubmitInput input) {
    return cloud::submit_app_feedback(app.maker_account(), std::move(input));
}

Task<json::Value> list_feedback(App& app) {
    return cloud::list_my_feedbacks(app.maker_account());
}

Task<void> mark_read(App& app, std::optional<int64_t> feedback_id, std::optional<bool> all) {
    return cloud::mark_feedback_read(app.maker_account(), feedback_id, all.value_or(false));
}

Task<cloud::UpdateCheckResult> check_for_update(App& app, Text channel) {
    // Either sign is enough: the running mode of the application or the kind of install.
    const bool portable = app.is_portable() || is_portable_install();
    co_return co_await cloud::run_update_check(app.maker_services(), channel.value_or("stable"), portable);
}

}  // namespace

// The names are matched to the handler's parameters after `app` by position, so their order
// matters. Swapping "account" and "accountName" would still compile, since both are optional text,
// but would turn the precedence in `sign_in` around.
void add_cloud_commands(CommandTable& table) {
    table.add("cloud_sync_test", vault_guard, sync_test);
    table.add("cloud_sync_push", {"overwrite"}, vault_guard, sync_push);
    table.add("cloud_sync_pull", {"merge", "revision", "agentSettings"}, vault_guard, sync_pull);
    table.add("get_maker_account", unguarded, get_account);
    table.add("login_maker_account", {"account", "accountName", "password"}, unguarded, sign_in);
    table.add("register_maker_account", {"username", "password", "email"}, unguarded, sign_up);
    table.add("logout_maker_account", unguarded, sign_out);
    table.add("delete_maker_account", {"password"}, unguarded, delete_account);
    table.add("submit_app_feedback", {"input"}, unguarded, submit_feedback);
    table.add("list_my_feedbacks", unguarded, list_feedback);
    table.add("mark_feedback_read", {"feedbackId", "all"}, unguarded, mark_read);
    table.add("check_for_update", {"channel"}, unguarded, check_for_update);
}

}  // namespace tessaron
