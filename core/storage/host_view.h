/*
 * Holds a saved host in a form that can be shown: flags such as `has_password` say that a secret
 * exists without giving its value. `host_view_from_config` builds a view from the stored host and
 * the vault key, and `keys` then hands the fields one by one to a visitor under their JSON names.
 */
#pragma once

#include "crypto/vault_key.h"
#include "storage/host.h"

namespace tessaron {

/// A saved host for readers that must not see its secrets. Masked trigger replies are empty.
struct HostView : SessionOptions {
    std::string id;
    std::string name;
    std::string group;
    std::string host;
    uint16_t port = 0;
    std::string username;
    AuthType auth_type = AuthType::password;
    bool has_password = false;
    std::optional<std::string> private_key_path;
    bool has_private_key_pem = false;
    bool has_passphrase = false;
    bool has_totp_secret = false;
    std::optional<std::string> jump_host_id;
    std::string color_tag;
    std::vector<std::string> tags;
    uint64_t keepalive_sec = 0;
    std::optional<std::string> notes;
    HostProtocol protocol = HostProtocol::ssh;
    std::optional<std::string> proxy_url;  ///< without its credentials
    bool has_proxy_credentials = false;
    int64_t created_at = 0;
    std::optional<int64_t> last_connected_at;

    void keys(auto& key) {
        key("id", id);
        key("name", name);
        key("group", group);
        key("host", host);
        key("port", port);
        key("username", username);
        key("authType", auth_type);
        key("hasPassword", has_password);
        key("privateKeyPath", private_key_path);
        key("hasPrivateKeyPem", has_private_key_pem);
        key("hasPassphrase", has_passphrase);
        key("hasTotpSecret", has_totp_secret);
        key("jumpHostId", jump_host_id);
        key("colorTag", color_tag);
        key("tags", tags);
        key("keepaliveSec", keepalive_sec);
        key("notes", notes);
        key("protocol", protocol);
        key("proxyUrl", proxy_url);
        key("hasProxyCredentials", has_proxy_credentials);
        // The qualified name is needed: this struct's own `keys` hides the inherited one, so a
        // plain `keys(key)` would call itself without end. Without this call, the startup command,
        // serial options, tunnels and login triggers would be missing from the JSON.
        SessionOptions::keys(key);
        key("createdAt", created_at);
        key("lastConnectedAt", last_connected_at);
    }
};

HostView host_view_from_config(const VaultKey& key, const HostConfig& host);

}  // namespace tessaron
