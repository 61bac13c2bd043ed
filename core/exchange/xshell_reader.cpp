#include <map>

#include "base/encoding.h"
#include "base/text.h"
#include "base/utf8.h"
#include "exchange/foreign_text.h"
#include "exchange/xshell.h"

namespace tessaron {
namespace {

/// An odd last byte is dropped.
std::string decode_utf16(std::string_view bytes, std::string_view label) {
    return decode_text(bytes.substr(0, bytes.size() / 2 * 2), label);
}

std::string decode_xsh_text(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) return decode_utf16(bytes.substr(2), "utf-16le");
    if (bytes.starts_with("\xFE\xFF")) return decode_utf16(bytes.substr(2), "utf-16be");
    const bool unmarked_utf16 = bytes.size() >= 4 && bytes.size() % 2 == 0 && bytes[1] == 0 && bytes[3] == 0;
    return unmarked_utf16 ? decode_utf16(bytes, "utf-16le") : utf8_lossy(bytes);
}

/// The values as the file has them; empty when it has none.
struct Session {
    std::string_view term_type, host, port, protocol, description, keepalive, username, key_path;
    std::string_view proxy_type, proxy_host, proxy_port, proxy_user;
    bool uses_key = false;
    /// Keys that say something of the way there or of what runs there, set, that no field takes over.
    std::vector<std::string> left_out;
    /// The login script's prompts and answers, by the number that ends their keys.
    std::map<uint32_t, std::pair<std::string_view, std::string_view>> script;
};

/// The number at the end of a key such as "expect_1" or "send1"; empty for none.
std::string_view key_number(std::string_view key) {
    const size_t digits = key.find_last_not_of("0123456789") + 1;
    return key.substr(digits);
}

/// By lower-cased "section/key". The first value of each holds, as Windows reads a profile file; another one given
/// later is said, since a program with a reader of its own might take that one.
const std::map<std::string_view, std::string_view Session::*> plain_values{
    {"terminal/type", &Session::term_type},
    {"connection/host", &Session::host},
    {"connection/port", &Session::port},
    {"connection/protocol", &Session::protocol},
    {"connection/description", &Session::description},
    {"connection:ssh/keepaliveinterval", &Session::keepalive},
    {"connection:ssh/keepalive", &Session::keepalive},
    {"connection:telnet/keepaliveinterval", &Session::keepalive},
    {"connection:telnet/keepalive", &Session::keepalive},
    {"connection:proxy/proxytype", &Session::proxy_type},
    {"connection:proxy/type", &Session::proxy_type},
    {"connection:proxy/hostname", &Session::proxy_host},
    {"connection:proxy/host", &Session::proxy_host},
    {"connection:proxy/port", &Session::proxy_port},
    {"connection:proxy/username", &Session::proxy_user},
    {"connection:authentication/username", &Session::username},
};

/// Keys whose usual value is set but that change nothing of the way there: X11 goes to a local program only when
/// X11 forwarding is on, and an agent that is started serves only where it is used.
constexpr auto harmless_keys = names("connection:ssh/forwardtoxmanager", "connection:ssh/launchauthagent");

void collect(Session& session, std::string_view name, std::string_view value) {
    if (const auto plain = plain_values.find(name); plain != plain_values.end()) {
        std::string_view& taken = session.*plain->second;
        if (taken.empty()) {
            taken = value;
        } else if (taken != value) {
            session.left_out.push_back(
                fmt::format("{} (重复给出，已按第一个值 {} 导入)", describe_field(name, value), taken));
        }
    } else if (name.starts_with("connection:login_scripts/")) {
        const std::string_view key = name.substr(name.find('/') + 1);
        const std::string_view number = key_number(key);
        const std::string_view role = trim_end(key.substr(0, key.size() - number.size()), "_");
        const auto step = parse_number<uint32_t>(number);
        if (!step || (!role.ends_with("expect") && !role.ends_with("send"))) return;
        auto& [expect, send] = session.script[*step];
        std::string_view& taken = role.ends_with("expect") ? expect : send;
        if (taken.empty()) {
            taken = value;
        } else if (taken != value) {
            session.left_out.push_back(fmt::format("登录脚本第 {} 步的另一值 (重复给出，已按第一个值导入)", *step));
        }
    } else if (name == "connection:authentication/method") {
        session.uses_key |= ascii_lower(value).contains("public");
    } else if (name == "connection:authentication/userkey") {
        session.uses_key = true;
        // A bare name stands for a key in the other program's own store.
        if (!session.key_path.empty()) {
            if (value != session.key_path) session.left_out.push_back(fmt::format("另一私钥 {} (重复给出)", value));
        } else if (value.contains('/') || value.contains('\\')) {
            session.key_path = value;
        } else {
            session.left_out.push_back(fmt::format("私钥 {} (在 Xshell 自己的密钥库中)", value));
        }
    } else if (names_route_or_action(name) && !is_unset_value(value) &&
               std::ranges::find(harmless_keys, name) == harmless_keys.end()) {
        session.left_out.push_back(describe_field(name, value));
    }
}

Session read_session(std::string_view text) {
    Session session;
    std::string_view section;
    for (std::string_view line : split_lines(text)) {
        line = without_byte_order_marks(trim(line));
        if (const auto name = ini_section(line)) {
            section = *name;
        } else if (const auto entry = split_once(line, "="); entry && !is_blank(entry->second)) {
            // A line that is commented out has a key that nothing asks for.
            collect(session, ascii_lower(fmt::format("{}/{}", section, trim(entry->first))), trim(entry->second));
        }
    }
    return session;
}

std::optional<std::string> proxy_url(const Session& session) {
    if (session.proxy_host.empty() || session.proxy_port.empty()) return std::nullopt;
    return fmt::format("{}://{}{}{}:{}", ascii_lower(session.proxy_type).contains("socks") ? "socks5" : "http",
                       session.proxy_user, session.proxy_user.empty() ? "" : "@", session.proxy_host,
                       session.proxy_port);
}

}  // namespace

Result<HostInput> parse_xshell_session(std::string_view bytes, std::string_view default_name) {
    const std::string text = decode_xsh_text(bytes);
    const Session session = read_session(text);
    if (session.host.empty()) return fail("Xshell .xsh file is missing [CONNECTION] Host");

    HostInput host = imported_host({
        .name = default_name,
        .host = session.host,
        .port = parse_number<uint16_t>(session.port),
        .username = session.username,
        .telnet = equals_ignore_ascii_case(session.protocol, "TELNET"),
    });
    host.group = "Xshell Import";
    host.tags = std::vector<std::string>{"xshell", imported_tag};
    host.auth_type = session.uses_key ? AuthType::private_key : AuthType::password;
    host.notes = non_blank(session.description);
    take_key_path(host, session.key_path);
    mark_other_protocol(host, session.protocol);
    for (const std::string& line : session.left_out) mark_incomplete(host, line);
    host.term_type = non_blank(session.term_type);
    // An answer is typed only at its own prompt, as a masked trigger: typed at the start, a password would land at the
    // shell prompt and in the server's history.
    for (const auto& [number, step] : session.script) {
        const auto& [expect, send] = step;
        if (send.empty()) continue;
        if (expect.empty()) {
            mark_incomplete(host, fmt::format("登录脚本第 {} 步 (没有等待的提示文本)", number));
            continue;
        }
        host.login_triggers.push_back({.name = fmt::format("登录脚本 {}", number),
                                       .expect = std::string(expect),
                                       .send = Secret(send),
                                       .mask_secret = true});
    }
    host.proxy_url = proxy_url(session);
    // Without its port the proxy cannot be taken over, and the host would connect directly.
    if (!host.proxy_url && !session.proxy_host.empty())
        mark_incomplete(host, fmt::format("代理 {}", session.proxy_host));
    host.keepalive_sec = parse_number<uint64_t>(session.keepalive);
    return host;
}

}  // namespace tessaron
