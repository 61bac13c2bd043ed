#pragma once

#include "storage/host.h"

// Hosts as they arrive from outside, with their secrets in clear.

namespace tessaron {

/// Sent in place of a secret, it removes the stored one.
inline constexpr std::string_view clear_secret_marker = "__CLEAR__";

/// Where a host is and how to log in to it, as both a saved host and a quick connection are sent.
struct HostLoginInput {
    std::string host;
    uint16_t port = 0;
    std::string username;
    AuthType auth_type = AuthType::password;
    std::optional<Secret> password;
    std::optional<std::string> private_key_path;
    std::optional<Secret> private_key_pem;
    std::optional<Secret> passphrase;
    std::optional<Secret> totp_secret;
    std::optional<std::string> jump_host_id;

    void keys(auto& key) {
        key("host", host, json::required);
        key("port", port, json::required);
        key("username", username, json::required);
        key("authType", auth_type, json::required);
        key("password", password, json::required_in_array);
        key("privateKeyPath", private_key_path, json::required_in_array);
        key("privateKeyPem", private_key_pem, json::required_in_array);
        key("passphrase", passphrase, json::required_in_array);
        key("totpSecret", totp_secret);
        key("jumpHostId", jump_host_id, json::required_in_array);
    }
};

/// Creates a host, or edits the one that `id` names.
struct HostInput : SessionOptions, HostLoginInput {
    std::optional<std::string> id;
    std::string name;
    std::string group;
    std::optional<std::string> color_tag;
    std::optional<std::vector<std::string>> tags;
    std::optional<uint64_t> keepalive_sec;
    std::optional<std::string> notes;
    HostProtocol protocol = HostProtocol::ssh;
    std::optional<Secret> proxy_url;

    void keys(auto& key) {
        key("id", id, json::required_in_array);
        key("name", name, json::required);
        key("group", group, json::required);
        HostLoginInput::keys(key);
        key("colorTag", color_tag, json::required_in_array);
        key("tags", tags, json::required_in_array);
        key("keepaliveSec", keepalive_sec, json::required_in_array);
        key("notes", notes, json::required_in_array);
        key("protocol", protocol);
        key("proxyUrl", proxy_url);
        SessionOptions::keys(key);
    }
};

/// A connection that has no saved host.
struct QuickConnectRequest : SessionOptions, HostLoginInput {
    std::optional<uint64_t> keepalive_sec;
    HostProtocol protocol = HostProtocol::ssh;
    std::optional<Secret> proxy_url;

    void keys(auto& key) {
        HostLoginInput::keys(key);
        key("keepaliveSec", keepalive_sec, json::required_in_array);
        key("protocol", protocol);
        key("proxyUrl", proxy_url);
        SessionOptions::keys(key);
    }
};

}  // namespace tessaron
