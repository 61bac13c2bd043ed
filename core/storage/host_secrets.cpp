/*
 * Finds, decrypts, hides and re-encrypts the secrets inside a host. `secrets_of` hands out
 * pointers into the host, so that callers can decrypt or read in place without knowing where each
 * secret lies. The proxy functions decide what of a URL may be shown and recognise that shown form
 * when it is sent back; the trigger functions do the same for masked replies, matched by rule id.
 */
#include "storage/host_secrets.h"

#include <algorithm>

#include "base/text.h"
#include "base/uuid.h"
#include "crypto/stored_secret.h"

namespace tessaron {

std::vector<Secret*> secrets_of(HostConfig& host) {
    std::vector<Secret*> secrets;
    for (const auto credential : host_credentials) {
        if (auto& secret = host.*credential) secrets.push_back(&*secret);
    }
    if (host.proxy_url) secrets.push_back(&*host.proxy_url);
    for (LoginTriggerRule& rule : host.login_triggers) {
        if (rule.mask_secret) secrets.push_back(&rule.send);
    }
    return secrets;
}

Result<HostConfig> decrypt_host_secrets(const VaultKey& key, HostConfig host) {
    // The first secret that fails to decrypt fails the whole host. The host is a copy, so the
    // caller's one stays encrypted.
    for (Secret* secret : secrets_of(host)) *secret = TRY(decrypt_secret(key, secret->text()));
    return host;
}

void clear_masked_replies(std::vector<LoginTriggerRule>& rules) {
    for (LoginTriggerRule& rule : rules) {
        if (rule.mask_secret) rule.send = {};
    }
}

std::optional<std::string> strip_url_credentials(std::string_view url) {
    url = trim(url);
    if (url.empty()) return std::nullopt;
    const size_t at_sign = url.rfind('@');
    if (at_sign == std::string_view::npos) return std::string(url);
    const size_t scheme_end = url.substr(0, at_sign).find("://");
    const size_t user = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
    return fmt::format("{}{}", url.substr(0, user), url.substr(at_sign + 1));
}

bool shows_stored_proxy(const VaultKey& key, const HostConfig& host, std::string_view url) {
    if (!host.proxy_url) return false;
    const auto stored = decrypt_secret(key, host.proxy_url->text());
    return stored && strip_url_credentials(stored->text()) == url;
}

Secret masked_reply(const std::vector<LoginTriggerRule>& rules, std::string_view id) {
    // Unmasked rules are passed over: their reply is kept in clear, and would otherwise land
    // unencrypted in a masked rule.
    const auto found = std::ranges::find_if(rules, [&](const auto& rule) { return rule.mask_secret && rule.id == id; });
    return found == rules.end() ? Secret() : found->send;
}

std::vector<LoginTriggerRule> build_login_triggers(const VaultKey& key, std::vector<LoginTriggerRule> rules,
                                                   const std::vector<LoginTriggerRule>& stored) {
    std::erase_if(rules, [](const LoginTriggerRule& rule) { return is_blank(rule.expect); });
    for (LoginTriggerRule& rule : rules) {
        rule.id = non_blank(rule.id).value_or(new_uuid());
        rule.name = std::string(trim(rule.name));
        rule.expect = std::string(trim(rule.expect));
        // Text that is already encrypted stays as it is, or it would be encrypted twice.
        if (!rule.mask_secret || is_encrypted_secret(rule.send.text())) continue;
        rule.send = rule.send.empty() ? masked_reply(stored, rule.id) : Secret(encrypt_secret(key, rule.send.text()));
    }
    return rules;
}

}  // namespace tessaron
