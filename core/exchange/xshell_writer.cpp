/*
 * Writes one host as the text of an Xshell session: an INI-style document grown in a single
 * string, so an entry belongs to whichever section was opened last.
 */
#include "base/text.h"
#include "exchange/xshell.h"

namespace tessaron {

std::string render_xshell_session(const HostView& host) {
    const std::string protocol = ascii_upper(enum_name(host.protocol));
    std::string text = "[SessionInfo]\n";
    const auto section = [&](std::string_view name) { text += fmt::format("\n[{}]\n", name); };
    const auto entry = [&](std::string_view key, const auto& value) {
        text += on_one_line(fmt::format("{}={}", key, value)) + "\n";
    };
    entry("Version", "7.0");
    section("CONNECTION");
    entry("Host", trim(host.host));
    entry("Port", host.port);
    entry("Protocol", protocol);
    entry("Description", host.notes.value_or(""));
    // The section name carries the protocol in capitals, as the Protocol entry does: an enum name
    // of ssh gives [CONNECTION:SSH].
    section("CONNECTION:" + protocol);
    entry("KeepAliveInterval", host.keepalive_sec);
    section("CONNECTION:AUTHENTICATION");
    entry("UserName", trim(host.username));
    // Every kind of authentication other than a password is written as Public Key.
    entry("Method", host.auth_type == AuthType::password ? "Password" : "Public Key");
    if (const auto path = non_blank(host.private_key_path)) entry("UserKey", *path);
    section("TERMINAL");
    entry("Type", host.term_type.value_or("xterm-256color"));
    return text;
}

}  // namespace tessaron
