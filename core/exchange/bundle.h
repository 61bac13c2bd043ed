#pragma once

#include "storage/core_storage.h"

// The whole configuration as one JSON text, for backups and cloud sync. Both calls block. Neither looks at the vault
// lock or tells anybody of a change: that is for their callers.

namespace tessaron {

struct ConfigBundleExportOptions {
    bool include_secrets = false;
    std::optional<Secret> encrypt_passphrase;  ///< absent or blank for a plain bundle
    bool include_hosts = true;
    bool include_snippets = true;
    bool include_settings = true;
    bool include_known_hosts = true;

    void keys(auto& key) {
        key("includeSecrets", include_secrets);
        key("encryptPassphrase", encrypt_passphrase);
        key("includeHosts", include_hosts);
        key("includeSnippets", include_snippets);
        key("includeSettings", include_settings);
        key("includeKnownHosts", include_known_hosts);
    }
};

struct ConfigBundleImportResult {
    size_t hosts_imported = 0;
    size_t snippets_imported = 0;
    size_t known_hosts_imported = 0;
    bool settings_updated = false;
    bool merge = false;

    void keys(auto& key) {
        key("hostsImported", hosts_imported);
        key("snippetsImported", snippets_imported);
        key("knownHostsImported", known_hosts_imported);
        key("settingsUpdated", settings_updated);
        key("merge", merge);
    }
};

/// The error of a bundle that no passphrase vouches for, where only such a one is taken.
inline constexpr std::string_view unencrypted_bundle_error = "bundle is not encrypted";

/// What to do with content that no passphrase vouches for.
enum class PlainContent { accept, hosts_and_snippets_only, refuse };

Result<std::string> build_config_bundle(const CoreStorage& storage, const ConfigBundleExportOptions& options);

/// Takes a bundle or a bare array of hosts. Whatever is wrong with the text is found before anything changes; only a
/// failed save can leave it applied in part.
Result<ConfigBundleImportResult> apply_config_bundle(CoreStorage& storage, std::string_view text,
                                                     std::string_view passphrase, bool merge,
                                                     PlainContent plain = PlainContent::accept);

}  // namespace tessaron
