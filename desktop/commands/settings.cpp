#include "base/async.h"
#include "commands/commands.h"
#include "mcp/http_runtime.h"
#include "storage/settings_store.h"

namespace tessaron {
namespace {

Task<AppSettings> get_settings(App& app) {
    co_return get_settings_view(app.storage());
}

Task<AppSettings> save_settings(App& app, AppSettings settings) {
    AppSettings view = CO_TRY(co_await blocking([&] { return save_settings_record(app.storage(), settings); }));
    co_await app.mcp_endpoint().restart();
    app.emit("settings-updated");
    co_return view;
}

Task<AppSettings> store_ai_api_key(App& app, std::optional<Secret> api_key) {
    auto view = co_await blocking([&] { return set_ai_api_key(app.storage(), api_key); });
    if (view) app.emit("settings-updated");
    co_return view;
}

Task<AppSettings> store_cloud_sync_secrets(App& app, std::optional<Secret> password, std::optional<Secret> passphrase) {
    auto view = co_await blocking([&] { return set_cloud_sync_secrets(app.storage(), {password, passphrase}); });
    if (view) app.emit("settings-updated");
    co_return view;
}

}  // namespace

void add_settings_commands(CommandTable& table) {
    table.add("get_settings", unguarded, get_settings);
    table.add("save_settings", {"settings"}, unguarded, save_settings);
    table.add("set_ai_api_key", {"apiKey"}, vault_guard, store_ai_api_key);
    table.add("set_cloud_sync_secrets", {"password", "passphrase"}, vault_guard, store_cloud_sync_secrets);
}

}  // namespace tessaron
