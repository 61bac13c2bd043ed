#pragma once

#include "base/record.h"

namespace tessaron {

inline constexpr auto default_sync_remote_file_name = "tessaron-vault-e2ee.json";

struct CloudSyncSettings {
    bool enabled = false;
    std::string provider = "webdav";
    std::string endpoint_url;
    std::string username;
    std::optional<std::string> password_enc;  ///< never leaves the back end
    bool has_password = false;
    std::optional<std::string> passphrase_enc;  ///< never leaves the back end
    bool has_passphrase = false;
    std::string remote_file_name = default_sync_remote_file_name;
    bool sync_secrets = true;
    bool sync_settings = true;
    std::optional<int64_t> last_sync_at;
    std::optional<std::string> last_sync_direction;
    uint64_t last_revision = 0;
    /// The SHA-256 of that revision's sealed bundle, which tells it from another sealed under the same number, as a
    /// push is that the server took but did not acknowledge.
    std::optional<std::string> last_revision_digest;

    void keys(auto& key) {
        key("enabled", enabled);
        key("provider", provider);
        key("endpointUrl", endpoint_url);
        key("username", username);
        key("passwordEnc", password_enc, json::omit_absent);
        key("hasPassword", has_password);
        key("passphraseEnc", passphrase_enc, json::omit_absent);
        key("hasPassphrase", has_passphrase);
        key("remoteFileName", remote_file_name);
        key("syncSecrets", sync_secrets);
        key("syncSettings", sync_settings);
        key("lastSyncAt", last_sync_at);
        key("lastSyncDirection", last_sync_direction);
        key("lastRevision", last_revision);
        key("lastRevisionDigest", last_revision_digest);
    }
};

}  // namespace tessaron
