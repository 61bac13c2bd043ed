#pragma once

#include "crypto/secret.h"
#include "storage/defaults.h"

namespace tessaron {

enum class TunnelKind { local, remote, dynamic };
constexpr auto enum_names(TunnelKind) {
    return names("local", "remote", "dynamic");
}

/// The two ends of a tunnel. A remote one listens at its remote end, the others at their local end.
struct TunnelRoute {
    TunnelKind kind = TunnelKind::local;
    std::string local_host = default_bind_host;
    uint16_t local_port = 0;
    std::string remote_host;
    uint16_t remote_port = 0;

    std::string local_end() const { return fmt::format("{}:{}", local_host, local_port); }
    std::string remote_end() const { return fmt::format("{}:{}", remote_host, remote_port); }

    void keys(auto& key) {
        key("kind", kind);
        key("localHost", local_host);
        key("localPort", local_port, json::required);
        key("remoteHost", remote_host);
        key("remotePort", remote_port);
    }
};

/// A tunnel that starts with each connection of its host.
struct SavedTunnelSpec {
    std::string id;
    std::optional<std::string> name;
    TunnelRoute route;
    bool enabled = true;

    void keys(auto& key) {
        key("id", id);
        key("name", name);
        route.keys(key);
        key("enabled", enabled);
    }
};

/// Answers an expected text in a pane's output by typing a reply.
struct LoginTriggerRule {
    std::string id;
    std::string name;
    std::string expect;
    Secret send;  ///< encrypted at rest when `mask_secret` is set
    bool is_regex = false;
    bool auto_enter = true;
    bool once = true;
    bool mask_secret = false;
    bool enabled = true;

    void keys(auto& key) {
        key("id", id);
        key("name", name);
        key("expect", expect);
        key("send", send);
        key("isRegex", is_regex);
        key("autoEnter", auto_enter);
        key("once", once);
        key("maskSecret", mask_secret);
        key("enabled", enabled);
    }
};

/// The keys that every form of a host ends with: stored, edited, shown or connected to once.
struct SessionOptions {
    std::optional<std::string> startup_command;
    std::optional<std::string> term_type;
    std::optional<std::string> encoding;
    bool legacy_compat = false;
    bool forward_agent = false;
    std::optional<uint32_t> serial_baud;
    std::optional<uint8_t> serial_data_bits;
    std::optional<std::string> serial_parity;
    std::optional<uint8_t> serial_stop_bits;
    std::optional<std::string> serial_flow_control;
    std::vector<SavedTunnelSpec> auto_tunnels;
    std::vector<LoginTriggerRule> login_triggers;

    SessionOptions& session_options() { return *this; }
    const SessionOptions& session_options() const { return *this; }

    void keys(auto& key) {
        key("startupCommand", startup_command);
        key("termType", term_type);
        key("encoding", encoding);
        key("legacyCompat", legacy_compat);
        key("forwardAgent", forward_agent);
        key("serialBaud", serial_baud);
        key("serialDataBits", serial_data_bits);
        key("serialParity", serial_parity);
        key("serialStopBits", serial_stop_bits);
        key("serialFlowControl", serial_flow_control);
        key("autoTunnels", auto_tunnels);
        key("loginTriggers", login_triggers);
    }
};

}  // namespace tessaron
