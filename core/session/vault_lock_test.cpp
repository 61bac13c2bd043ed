/*
 * Drives the idle lock with made-up times, so that no real waiting is needed.
 */
#include "session/vault_lock.h"

#include "platform/testing/fixtures.h"
#include "storage/settings_store.h"

namespace tessaron {
namespace {

using namespace std::chrono_literals;
using IdleLock = platform::fixtures::InFolder;

TEST_F(IdleLock, CountsFromTheLastGuardedCommand) {
    const auto storage = open_core_storage(folder).value();
    ASSERT_TRUE(update_settings(*storage, [](AppSettings& settings) { settings.vault_lock_timeout_min = 5; }));
    VaultLock vault(*storage);
    const WallTime start = wall_time();
    EXPECT_FALSE(vault.is_vault_locked(start + 24h)) << "without a PIN";

    ASSERT_TRUE(vault.set_app_lock_pin("1234", ""));
    // Setting the PIN restarted the idle count at the real time; this puts it back to `start`.
    EXPECT_TRUE(vault.ensure_vault_unlocked(start));
    EXPECT_FALSE(vault.is_vault_locked(start - 1h)) << "the clock was set back";
    EXPECT_TRUE(vault.ensure_vault_unlocked(start + 299s));
    // 598 - 299 = 299 s, still 4 minutes. Asking does not count as activity, so the next line
    // measures 300 s and finds the vault locked.
    EXPECT_FALSE(vault.is_vault_locked(start + 598s));
    EXPECT_FALSE(vault.ensure_vault_unlocked(start + 599s));
    EXPECT_TRUE(vault.is_vault_locked(start)) << "only the PIN unlocks";
}

}  // namespace
}  // namespace tessaron
