#pragma once

#include "base/clock.h"
#include "base/guarded.h"
#include "storage/core_storage.h"

namespace tessaron {

/// The app lock. With a PIN set, the vault is locked at start, on request and after the chosen idle time.
class VaultLock {
public:
    explicit VaultLock(CoreStorage& storage);

    /// Locks when it finds the idle time reached.
    bool is_vault_locked(WallTime now = wall_time());

    /// The guard: fails while the vault is locked, and otherwise counts as activity.
    Result<void> ensure_vault_unlocked(WallTime now = wall_time());

    /// Locks if a PIN is set, and tells whether the vault is locked now.
    bool lock_vault();

    // These two hash the PIN, and so block.

    /// Unlocks when the PIN is right or none is set.
    bool verify_app_lock_pin(std::string_view pin);

    /// Sets the PIN, or removes it when `new_pin` is blank; only the removal unlocks. Nothing changes unless it is
    /// saved.
    Result<void> set_app_lock_pin(std::string_view new_pin, std::string_view current_pin);

private:
    struct State {
        bool locked = false;
        WallTime last_activity = wall_time();
    };

    bool has_app_lock_pin() const;
    bool lock_if_idle(State& state, WallTime now) const;

    CoreStorage& storage_;
    Guarded<State> state_;
};

}  // namespace tessaron
