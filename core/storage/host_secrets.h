#pragma once

#include "crypto/vault_key.h"
#include "storage/host.h"

namespace tessaron {

/// A host's own credentials. Its proxy URL and its masked trigger replies are secret too.
inline constexpr std::array host_credentials{&HostConfig::password, &HostConfig::private_key_pem,
                                             &HostConfig::passphrase, &HostConfig::totp_secret};

inline bool is_set(const std::optional<Secret>& secret) {
    return secret && !secret->empty();
}

/// Every secret that the host holds: its credentials, its proxy URL and its masked replies.
std::vector<Secret*> secrets_of(HostConfig& host);

/// The host with its secrets in clear.
Result<HostConfig> decrypt_host_secrets(const VaultKey& key, HostConfig host);

void clear_masked_replies(std::vector<LoginTriggerRule>& rules);

/// The trimmed URL without user name and password, whether or not it has a scheme; none for a blank one.
std::optional<std::string> strip_url_credentials(std::string_view url);

/// Whether `url` is what a view shows of the host's stored proxy URL.
bool shows_stored_proxy(const VaultKey& key, const HostConfig& host, std::string_view url);

/// The rules to store for those that a user sent. A masked rule without a reply keeps the one in `stored`.
std::vector<LoginTriggerRule> build_login_triggers(const VaultKey& key, std::vector<LoginTriggerRule> rules,
                                                   const std::vector<LoginTriggerRule>& stored);

/// The reply of the masked rule of that id, or nothing.
Secret masked_reply(const std::vector<LoginTriggerRule>& rules, std::string_view id);

}  // namespace tessaron
