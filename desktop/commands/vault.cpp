#include "base/async.h"
#include "commands/commands.h"
#include "session/core.h"
#include "storage/settings_store.h"

namespace tessaron {
namespace {

Task<AppSettings> set_app_lock_pin(App& app, std::optional<Secret> new_pin, std::optional<Secret> current_pin) {
    CO_TRY(co_await blocking([&] {
        return app.core().vault().set_app_lock_pin(new_pin.value_or("").text(), current_pin.value_or("").text());
    }));
    app.emit("settings-updated");
    co_return get_settings_view(app.storage());
}

Task<bool> verify_app_lock_pin(App& app, Secret pin) {
    const bool right = co_await blocking([&] { return app.core().vault().verify_app_lock_pin(pin.text()); });
    if (right) app.emit("vault-lock-changed", false);
    co_return right;
}

bool lock_vault(App& app) {
    const bool locked = app.core().vault().lock_vault();
    app.emit("vault-lock-changed", locked);
    return locked;
}

}  // namespace

void add_vault_commands(CommandTable& table) {
    table.add("set_app_lock_pin", {"newPin", "currentPin"}, unguarded, set_app_lock_pin);
    table.add("verify_app_lock_pin", {"pin"}, unguarded, verify_app_lock_pin);
    table.add("lock_vault", unguarded, lock_vault);
    table.add("get_vault_lock_status", unguarded, [](App& app) { return app.core().vault().is_vault_locked(); });
}

}  // namespace tessaron
