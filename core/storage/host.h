#pragma once

#include "storage/session_options.h"

namespace tessaron {

inline constexpr auto default_host_group = "Default";
inline constexpr uint64_t default_keepalive_sec = 15;

enum class AuthType { password, private_key, agent };
constexpr auto enum_names(AuthType) {
    return names("password", "private_key", "agent");
}

enum class HostProtocol { ssh, telnet, serial };
constexpr auto enum_names(HostProtocol) {
    return names("ssh", "telnet", "serial");
}

constexpr uint16_t default_port(HostProtocol protocol) {
    switch (protocol) {
        case HostProtocol::ssh: return 22;
        case HostProtocol::telnet: return 23;
        case HostProtocol::serial: return 0;
    }
    std::unreachable();
}

/// A saved host. In the store its secrets are encrypted; only a copy from `decrypt_host_secrets` holds them in clear.
struct HostConfig : SessionOptions {
    std::string id;
    std::string name;
    std::string group = default_host_group;
    std::string host;  ///< the address, or a serial host's device
    uint16_t port = default_port(HostProtocol::ssh);
    std::string username;
    AuthType auth_type = AuthType::password;
    std::optional<Secret> password;
    std::optional<std::string> private_key_path;
    std::optional<Secret> private_key_pem;
    std::optional<Secret> passphrase;
    std::optional<Secret> totp_secret;
    std::optional<std::string> jump_host_id;
    std::string color_tag = default_color_tag;
    std::vector<std::string> tags;
    uint64_t keepalive_sec = default_keepalive_sec;
    std::optional<std::string> notes;
    HostProtocol protocol = HostProtocol::ssh;
    std::optional<Secret> proxy_url;
    int64_t created_at = 0;
    std::optional<int64_t> last_connected_at;

    void keys(auto& key) {
        key("id", id);
        key("name", name);
        key("group", group);
        key("host", host, json::required);
        key("port", port);
        key("username", username);
        key("authType", auth_type);
        key("password", password);
        key("privateKeyPath", private_key_path);
        key("privateKeyPem", private_key_pem);
        key("passphrase", passphrase);
        key("totpSecret", totp_secret);
        key("jumpHostId", jump_host_id);
        key("colorTag", color_tag);
        key("tags", tags);
        key("keepaliveSec", keepalive_sec);
        key("notes", notes);
        key("protocol", protocol);
        key("proxyUrl", proxy_url);
        SessionOptions::keys(key);
        key("createdAt", created_at);
        key("lastConnectedAt", last_connected_at);
    }
};

/// Whether a group, a tag or a name marks a production server, on which an agent's changes rate higher and no earlier
/// grant covers them.
bool is_production_mark(std::string_view text);

/// Whether the host's group, one of its tags or its name marks it so.
bool is_marked_production(const HostConfig& host);

}  // namespace tessaron
