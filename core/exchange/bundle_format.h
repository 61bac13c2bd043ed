#pragma once

#include "storage/core_storage.h"

namespace tessaron {

inline constexpr std::string_view bundle_format = "tessaron.config.bundle";
inline constexpr uint32_t bundle_version = 1;

/// Which push of cloud sync a bundle is, sealed with its content so that a server cannot pass an old one off as new.
struct SyncStamp {
    uint64_t revision = 0;
    int64_t updated_at = 0;

    void keys(auto& key) {
        key("revision", revision, json::required);
        key("updatedAt", updated_at, json::required);
    }
};

/// An absent part is not in the bundle, which is not the same as an empty one.
struct ConfigBundlePayload {
    std::optional<std::vector<HostConfig>> hosts;
    std::optional<std::vector<Snippet>> snippets;
    std::optional<AppSettings> settings;
    std::optional<std::vector<KnownHostRecord>> known_hosts;
    std::optional<SyncStamp> sync;  ///< only in what cloud sync pushes

    void keys(auto& key) {
        key("hosts", hosts);
        key("snippets", snippets);
        key("settings", settings);
        key("knownHosts", known_hosts);
        key("sync", sync, json::omit_absent);
    }
};

struct ConfigBundleEnvelope {
    std::string format;
    uint32_t version = 0;
    uint32_t config_version = 0;
    int64_t exported_at = 0;
    bool encrypted = false;
    bool includes_secrets = false;
    std::optional<std::string> encrypted_payload;
    std::optional<ConfigBundlePayload> payload;

    void keys(auto& key) {
        key("format", format, json::required);
        key("version", version);
        key("configVersion", config_version);
        key("exportedAt", exported_at);
        key("encrypted", encrypted);
        key("includesSecrets", includes_secrets);
        key("encryptedPayload", encrypted_payload);
        key("payload", payload);
    }
};

}  // namespace tessaron
