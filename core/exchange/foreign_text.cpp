/*
 * Builds hosts from logins found in other programs' files and records on them what could not be
 * carried over. A reader starts with imported_host, sets tags and notes, and only then calls what
 * may mark the host, since marking adds to both and a later assignment would wipe it out. The
 * incomplete tag is also read back: jump_host_for passes over hosts that carry it. The functions
 * on fields and values decide by name and content what deserves a note.
 */
#include "exchange/foreign_text.h"

#include <algorithm>

#include "base/paths.h"
#include "base/text.h"
#include "base/uuid.h"

namespace tessaron {

// Loops because a text may begin with several marks; one further in stays. The result is a view
// into the caller's text.
std::string_view without_byte_order_marks(std::string_view text) {
    constexpr std::string_view mark = "\uFEFF";
    while (text.starts_with(mark)) text.remove_prefix(mark.size());
    return text;
}

// The line must come without blanks around it, as "[a] " is no section here. One character cannot
// be both brackets, so the length below never goes under zero; "[]" gives an empty name.
std::optional<std::string_view> ini_section(std::string_view line) {
    if (!line.starts_with('[') || !line.ends_with(']')) return std::nullopt;
    return trim(line.substr(1, line.size() - 2));
}

// A blank host is not refused here but gives an input with an empty host, which the caller has to
// check for.
HostInput imported_host(const ForeignLogin& login) {
    const HostProtocol protocol = login.telnet ? HostProtocol::telnet : HostProtocol::ssh;
    const std::string host(trim(login.host));
    HostInput input;
    input.name = non_blank(login.name).value_or(host);
    input.host = host;
    // An absent port and 0 are treated alike, and the test also makes sure that there is a value
    // to dereference.
    input.port = login.port.value_or(0) != 0 ? *login.port : default_port(protocol);
    // Only SSH falls back to "root"; a telnet login without a user name stays without one.
    input.username = non_blank(login.username).value_or(login.telnet ? "" : "root");
    input.protocol = protocol;
    return input;
}

// May be called repeatedly for one host: the tag is added once, while each call puts another line
// below the notes already there.
void mark_incomplete(std::vector<std::string>& tags, std::optional<std::string>& notes, std::string_view left_out) {
    if (std::ranges::find(tags, incomplete_tag) == tags.end()) tags.emplace_back(incomplete_tag);
    const std::string line = fmt::format("导入不完整，未能沿用: {}", left_out);
    notes = notes ? fmt::format("{}\n{}", *notes, line) : line;
}

void mark_incomplete(HostInput& host, std::string_view left_out) {
    // The tags are optional, so they are copied out and put back; a host without any gets a list
    // with this one tag.
    std::vector<std::string> tags = host.tags.value_or(std::vector<std::string>());
    mark_incomplete(tags, host.notes, left_out);
    host.tags = std::move(tags);
}

void take_key_path(HostInput& host, std::string_view path) {
    path = trim(path);
    if (path.empty()) return;
    // A refused path leaves private_key_path and auth_type untouched, so the host does not claim a
    // key login without its key.
    if (const auto refusal = foreign_path_refusal(path)) {
        mark_incomplete(host, fmt::format("私钥路径 {} ({})", path, *refusal));
        return;
    }
    host.private_key_path = std::string(path);
    host.auth_type = AuthType::private_key;
}

// May add to `hosts`, which can move its elements: references into it are not to be used after the
// call. `host` itself is last read before the addition.
std::string jump_host_for(std::vector<HostInput>& hosts, const HostInput& host, const ForeignLogin& gateway) {
    HostInput jump = imported_host(gateway);
    // One that is itself reached another way, or that came in incomplete, would take the host there another way.
    const auto same_login = [&](const HostInput& other) {
        const auto tags = other.tags.value_or(std::vector<std::string>());
        // Host names are compared without regard to ASCII case, user names exactly.
        return other.protocol == HostProtocol::ssh && ascii_lower(other.host) == ascii_lower(jump.host) &&
               other.port == jump.port && other.username == jump.username && !other.jump_host_id && !other.proxy_url &&
               std::ranges::find(tags, incomplete_tag) == tags.end();
    };
    if (const auto found = std::ranges::find_if(hosts, same_login); found != hosts.end()) {
        // A host read from a file may have no id yet; it gets one now, because the caller refers
        // to it by that id.
        if (!found->id) found->id = new_uuid();
        return *found->id;
    }
    jump.id = new_uuid();
    jump.name = fmt::format("跳板 {}@{}:{}", jump.username, jump.host, jump.port);
    jump.group = host.group;
    jump.tags = host.tags;
    // The tag speaks of `host`, not of its gateway. If it stayed, same_login would pass over this
    // jump host next time, and a second host behind the same gateway would add another.
    if (jump.tags) std::erase(*jump.tags, std::string(incomplete_tag));
    jump.color_tag = host.color_tag;
    jump.notes = fmt::format("导入时作为 {} 的跳板机创建", host.name);
    hosts.push_back(jump);
    return *jump.id;
}

bool names_route_or_action(std::string_view field) {
    constexpr auto words =
        names("proxy", "jump", "gateway", "bastion", "tunnel", "forward", "socks", "relay", "privatekey", "userkey",
              "keyfile", "keypath", "secretkey", "publickey", "identity", "cert", "agent", "command", "script", "exec",
              "startup", "macro", "x11", "代理", "跳板", "跳转", "跳机", "中转", "经由", "堡垒", "网关", "隧道", "转发",
              "私钥", "密钥", "证书", "命令", "指令", "脚本", "执行", "執行", "autorun", "onconnect", "onlogin",
              "afterlogin", "postlogin", "prelogin", "踏み台", "プロキシ", "ゲートウェイ", "トンネル", "秘密鍵",
              "프록시", "점프", "게이트웨이", "터널");
    // Short words are said as words of their own, as in "SSH Key", "sshKey" or "key_file", and not inside "keepalive"
    // or "workshop".
    constexpr auto whole_words = names("key", "keys", "pem", "ppk", "via", "hop", "hops", "pivot", "cmd");
    // Breaks the name into words: "sshKey" becomes "ssh key" and "key_file" becomes "key file". A
    // capital starts a word only after a small letter. Bytes from 0x80 up are kept as they are, or
    // the words in other scripts could not be found.
    std::string spaced;
    for (size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        const bool starts_word = i > 0 && c >= 'A' && c <= 'Z' && field[i - 1] >= 'a' && field[i - 1] <= 'z';
        spaced += starts_word
                      ? fmt::format(" {}", c)
                      : std::string(1, static_cast<unsigned char>(c) < 0x80 && !is_ascii_alphanumeric(c) ? ' ' : c);
    }
    spaced = ascii_lower(spaced);
    const auto split_into_words = split_words(spaced);
    if (std::ranges::any_of(split_into_words, [&](std::string_view word) {
            return std::ranges::find(whole_words, word) != whole_words.end();
        })) {
        return true;
    }
    // "Proxy_ID", "proxy-id" and "proxyId" are one name; letters of other scripts stay.
    std::string joined = spaced;
    // With the blanks gone, an entry matches however the name was divided: "on_connect" and
    // "onConnect" both give "onconnect". An entry may also match inside a longer word.
    std::erase(joined, ' ');
    return std::ranges::any_of(words, [&](std::string_view word) { return joined.contains(word); });
}

// Needs host.protocol to be set already, as the note names it. A blank protocol is no reason for a
// mark.
void mark_other_protocol(HostInput& host, std::string_view protocol) {
    const std::string name = ascii_lower(trim(protocol));
    if (name.empty() || name == "ssh" || name == "ssh2" || name.contains("telnet")) return;
    mark_incomplete(host, fmt::format("协议 {} (按 {} 导入)", trim(protocol), enum_name(host.protocol)));
}

std::string describe_field(std::string_view field, std::string_view value) {
    // The name alone decides, in any case and at any place: "proxyPassword" contains "pass", so
    // its value is replaced by a remark that it is set.
    const std::string lower = ascii_lower(field);
    const bool secret = std::ranges::any_of(names("pass", "secret", "token", "pwd"),
                                            [&](std::string_view word) { return lower.contains(word); });
    return fmt::format("{} = {}", field, secret ? std::string_view("(已设置)") : trim(value));
}

bool is_unset_value(std::string_view value) {
    // Blanks go first, then quotes, so a quoted "None" between blanks is unset. Blanks inside the
    // quotes stay, and such a value counts as set.
    const std::string lower = ascii_lower(trim(trim(value), "\""));
    constexpr auto unset = names("", "0", "-1", "false", "no", "none", "off", "null", "[]", "{}", "<none>");
    return std::ranges::find(unset, lower) != unset.end();
}

}  // namespace tessaron
