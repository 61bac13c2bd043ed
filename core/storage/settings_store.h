#pragma once

#include "storage/core_storage.h"

namespace tessaron {

/// The settings as they may leave the back end: flags stand for the AI key and the two cloud sync secrets.
/// To look at a value or two, `storage.settings.read()` is cheaper.
AppSettings get_settings_view(const CoreStorage& storage);
AppSettings redact_settings_secrets(AppSettings settings);

/// None for a secret that is not stored.
Result<std::optional<Secret>> decrypt_ai_api_key(const CoreStorage& storage);

struct CloudSyncSecrets {
    std::optional<Secret> password;
    std::optional<Secret> passphrase;
};
Result<CloudSyncSecrets> decrypt_cloud_sync_secrets(const CoreStorage& storage);

// These save the file, and so block. Each gives the view of what it saved.

/// Changes some values, with no other writer in between. A blank MCP token is then filled in.
Result<AppSettings> update_settings(CoreStorage& storage, const std::function<void(AppSettings&)>& change);

/// Replaces everything but the PIN, the stored secrets and the record of this installation's syncs, which `settings`
/// has no say in.
Result<AppSettings> save_settings_record(CoreStorage& storage, AppSettings settings);

/// An absent or blank key removes the stored one.
Result<AppSettings> set_ai_api_key(CoreStorage& storage, const std::optional<Secret>& api_key);

/// An absent secret is kept; a blank one, or `clear_secret_marker`, is removed.
Result<AppSettings> set_cloud_sync_secrets(CoreStorage& storage, const CloudSyncSecrets& secrets);

Result<AppSettings> record_cloud_sync_result(CoreStorage& storage, std::string_view direction, uint64_t revision,
                                             std::optional<std::string> sealed_digest);

}  // namespace tessaron
