/*
 * Keeps the locked flag and the time of last activity under one guard, and reads the PIN hash and
 * idle limit from the settings at each check. No timer runs: idle time takes effect when a query
 * or a guarded command next asks.
 */
#include "session/vault_lock.h"

#include "base/text.h"
#include "crypto/unlock_pin.h"

namespace tessaron {
namespace {

// With no PIN set any text passes, which lets a first PIN be set.
bool accepts_pin(const AppSettings& settings, std::string_view pin) {
    return !settings.app_lock_pin_hash || verify_unlock_pin(pin, *settings.app_lock_pin_hash);
}

}  // namespace

VaultLock::VaultLock(CoreStorage& storage) : storage_(storage), state_(State{.locked = has_app_lock_pin()}) {}

bool VaultLock::is_vault_locked(WallTime now) {
    return lock_if_idle(*state_.lock(), now);
}

Result<void> VaultLock::ensure_vault_unlocked(WallTime now) {
    const auto state = state_.lock();
    if (lock_if_idle(*state, now)) return fail("VAULT_LOCKED: Tessaron vault is locked; unlock with PIN first");
    state->last_activity = now;
    return ok();
}

bool VaultLock::lock_vault() {
    const auto state = state_.lock();
    if (has_app_lock_pin()) state->locked = true;
    return state->locked;
}

bool VaultLock::verify_app_lock_pin(std::string_view pin) {
    // The slow hash check runs before the state is taken, so other callers are not held up by it.
    if (!accepts_pin(*storage_.settings.read(), pin)) return false;
    *state_.lock() = State{.locked = false};
    return true;
}

Result<void> VaultLock::set_app_lock_pin(std::string_view new_pin, std::string_view current_pin) {
    TRY(storage_.settings.commit([&](AppSettings& settings) -> Result<void> {
        if (!accepts_pin(settings, current_pin)) return fail("current lock PIN is incorrect");
        settings.app_lock_pin_hash.reset();
        if (!is_blank(new_pin)) settings.app_lock_pin_hash = TRY(hash_unlock_pin(trim(new_pin)));
        return ok();
    }));
    // A fresh State restarts the idle count, so a new PIN is not measured against old inactivity.
    // A locked vault stays locked when its PIN is merely changed.
    const auto state = state_.lock();
    *state = State{.locked = state->locked && has_app_lock_pin()};
    return ok();
}

bool VaultLock::has_app_lock_pin() const {
    return storage_.settings.read()->app_lock_pin_hash.has_value();
}

bool VaultLock::lock_if_idle(State& state, WallTime now) const {
    const auto settings = storage_.settings.read();
    // Whole minutes, rounded toward zero: with a limit of 5, 299 s counts as 4 and 300 s locks. A
    // clock set back gives a negative idle time, and a limit of 0 turns idle locking off.
    const auto idle = std::chrono::duration_cast<std::chrono::minutes>(now - state.last_activity);
    const int64_t limit = settings->vault_lock_timeout_min;
    if (settings->app_lock_pin_hash && limit != 0 && idle.count() >= limit) state.locked = true;
    return state.locked;
}

}  // namespace tessaron
