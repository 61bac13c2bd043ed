#pragma once

#include "exchange/bundle_format.h"
#include "exchange/guarded_settings.h"
#include "exchange/record_lists.h"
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
    std::optional<SyncStamp> sync_stamp;  ///< sealed into the content; never read from a caller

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

/// What to do with a change to the settings that decide who may do what (guarded_settings.h): refuse the import and
/// name each change, keep the stored values and take the rest, or take them too because the user said yes.
enum class AgentSettings { ask, keep, take };
constexpr auto enum_names(AgentSettings) {
    return names("ask", "keep", "take");
}

struct ImportChoices {
    PlainContent plain = PlainContent::accept;
    AgentSettings agent_settings = AgentSettings::ask;
    /// With `take`, the changes that the user saw and said yes to. The stored settings may have changed since, and a
    /// value that was the same then would be taken unseen, so the import is refused unless they are still the changes.
    std::optional<std::vector<SettingChange>> reviewed;
};

/// The error of an import with `take` whose changes are no longer those reviewed.
inline constexpr std::string_view changed_since_review_error =
    "the settings that this bundle changes are no longer those that you looked at, so nothing was imported; look at "
    "the changes again";

/// The error of an import that `AgentSettings::ask` refused; its changes follow it.
inline constexpr std::string_view agent_settings_error =
    "this bundle changes who may do what, or where your data goes, so nothing was imported; look at each change and "
    "import again to take or keep them";

Result<std::string> build_config_bundle(const CoreStorage& storage, const ConfigBundleExportOptions& options);

/// The content of a bundle, or of a bare array of hosts, decrypted and read; nothing is changed.
Result<ConfigBundlePayload> open_config_bundle(std::string_view text, std::string_view passphrase,
                                               PlainContent plain = PlainContent::accept);

/// The changes that the settings of `payload` would make to the guarded settings.
std::vector<SettingChange> agent_setting_changes(const CoreStorage& storage, const ConfigBundlePayload& payload);

/// Whatever is wrong with the content is found before anything changes; only a failed save can leave it applied in
/// part. The endpoint's token is never taken; host keys are added only for servers that have none.
Result<ConfigBundleImportResult> apply_config_payload(CoreStorage& storage, ConfigBundlePayload payload, bool merge,
                                                      AgentSettings agent_settings, Provenance from = Provenance::file);

/// `open_config_bundle`, then `apply_config_payload`.
Result<ConfigBundleImportResult> apply_config_bundle(CoreStorage& storage, std::string_view text,
                                                     std::string_view passphrase, bool merge,
                                                     ImportChoices choices = {});

}  // namespace tessaron
