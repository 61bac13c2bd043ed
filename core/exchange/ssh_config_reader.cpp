#include <map>
#include <set>

#include "base/paths.h"
#include "base/text.h"
#include "base/uuid.h"
#include "exchange/foreign_text.h"
#include "exchange/host_readers.h"

// Read as OpenSSH's client reads its file: for a host, every `Host` block whose patterns match its alias applies, in
// file order, lines before the first block included, and of a keyword given more than once the first value holds. A
// `Match` block applies where its conditions name the host; where they ask about anything else, or an `Include` names
// another file, a way there that either may give is said to be left out.

namespace tessaron {
namespace {

struct Directive {
    std::string keyword;  ///< in lower case
    std::string_view value;
};

struct Block {
    std::vector<std::string_view> patterns;  ///< none for the lines before the first `Host`
    std::vector<Directive> directives;
    bool is_match = false;  ///< a `Match` block, whose conditions are not evaluated here
    std::string_view conditions;
};

/// The first value of each keyword, as it applies to one alias.
using Options = std::map<std::string, std::string_view, std::less<>>;

/// What decides where a host connects and as whom.
constexpr std::array<std::string_view, 5> route_keywords{"hostname", "user", "port", "proxyjump", "proxycommand"};

/// Keywords that change the way there, the login or what runs on arrival, which a host here cannot take over.
constexpr auto left_out_keywords =
    names("localforward", "remoteforward", "dynamicforward", "remotecommand", "localcommand", "certificatefile",
          "identityagent", "hostkeyalias", "forwardx11", "forwardx11trusted", "bindaddress", "bindinterface",
          "pkcs11provider", "securitykeyprovider", "setenv", "sendenv", "tunnel", "tunneldevice", "controlpath",
          "canonicalizehostname");

/// A host's options, and the lines that may have given it a way there that is not read here.
struct Reading {
    Options options;
    std::vector<std::string> unread;
};

using IdsByAlias = std::map<std::string_view, std::string>;

/// The line up to its comment: a "#" that begins a word outside quotes, as OpenSSH splits a line into words. Within a
/// word, as in "gate#2", it is part of the value.
std::string_view without_comment(std::string_view line) {
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
            return line.substr(0, i);
        }
    }
    return line;
}

/// White space, one "=", or both stand between keyword and value.
Directive read_directive(std::string_view line) {
    line = trim(without_comment(line));
    const std::string_view keyword = line.substr(0, line.find_first_of(" \t="));
    std::string_view value = trim(line.substr(keyword.size()));
    if (value.starts_with('=')) value = trim(value.substr(1));
    return {ascii_lower(keyword), trim(value, "\"")};
}

bool is_pattern(std::string_view word) {
    return word.starts_with('!') || word.find_first_of("*?") != std::string_view::npos;
}

/// `*` and `?` as OpenSSH has them, ASCII case folded.
bool matches_glob(std::string_view pattern, std::string_view text) {
    size_t p = 0;
    size_t t = 0;
    std::optional<std::pair<size_t, size_t>> star;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = {++p, t};
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || ascii_lower(pattern.substr(p, 1)) == ascii_lower(text.substr(t, 1)))) {
            ++p;
            ++t;
        } else if (star) {
            p = star->first;
            t = ++star->second;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

/// A negated pattern that matches rules the block out, whatever else matches.
bool applies_to(const Block& block, std::string_view alias) {
    if (block.patterns.empty()) return true;
    bool matched = false;
    for (const std::string_view pattern : block.patterns) {
        if (pattern.starts_with('!')) {
            if (matches_glob(pattern.substr(1), alias)) return false;
        } else {
            matched = matched || matches_glob(pattern, alias);
        }
    }
    return matched;
}

std::vector<Block> read_blocks(std::string_view text) {
    std::vector<Block> blocks(1);
    for (const std::string_view line : split_lines(text)) {
        const Directive directive = read_directive(line);
        if (is_blank(directive.value)) continue;
        if (directive.keyword == "host") {
            blocks.push_back({.patterns = split_words(directive.value)});
        } else if (directive.keyword == "match") {
            blocks.push_back({.is_match = true, .conditions = directive.value});
        } else {
            blocks.back().directives.push_back(directive);
        }
    }
    return blocks;
}

/// Each host once, by the first name of its `Host` line that is no pattern, in the order of first mention.
std::vector<std::string_view> aliases_of(const std::vector<Block>& blocks) {
    std::vector<std::string_view> aliases;
    for (const Block& block : blocks) {
        if (block.patterns.empty() || std::ranges::any_of(block.patterns, is_pattern)) continue;
        if (std::ranges::find(aliases, block.patterns.front()) == aliases.end()) {
            aliases.push_back(block.patterns.front());
        }
    }
    return aliases;
}

std::optional<std::string_view> option(const Options& options, std::string_view keyword) {
    const auto found = options.find(keyword);
    return found == options.end() ? std::nullopt : std::optional(found->second);
}

bool is_none(std::optional<std::string_view> value) {
    return !value || equals_ignore_ascii_case(*value, "none");
}

/// `%h` is the alias and `%%` a percent sign; any other token is not known here.
std::optional<std::string> expand_host_name(std::string_view value, std::string_view alias) {
    std::string expanded;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            expanded += value[i];
        } else if (i + 1 < value.size() && value[i + 1] == 'h') {
            expanded += alias;
            ++i;
        } else if (i + 1 < value.size() && value[i + 1] == '%') {
            expanded += '%';
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return expanded;
}

/// Whether a line gives a route keyword that no earlier line gave. An included file, which is not read here, may give
/// any.
bool may_set_route(const Options& options, const Directive& directive) {
    const auto is_unset = [&](std::string_view keyword) { return !options.contains(keyword); };
    if (directive.keyword == "include") return std::ranges::any_of(route_keywords, is_unset);
    return std::ranges::find(route_keywords, directive.keyword) != route_keywords.end() && is_unset(directive.keyword);
}

/// A list of patterns apart by commas, as `Match` takes it: a negated one that matches rules the text out.
bool matches_list(std::string_view list, std::string_view text) {
    bool matched = false;
    for (const std::string_view pattern : split(list, ",")) {
        if (pattern.starts_with('!')) {
            if (matches_glob(pattern.substr(1), text)) return false;
        } else {
            matched = matched || matches_glob(pattern, text);
        }
    }
    return matched;
}

/// Whether a `Match` block applies, where its conditions are `all` or name the host alone: by its alias
/// (`originalhost`) or by the address as read so far (`host`). None where a condition asks about anything else.
std::optional<bool> match_applies(std::string_view conditions, std::string_view alias, const Options& options) {
    const auto words = split_words(conditions);
    if (words.size() == 1 && equals_ignore_ascii_case(words[0], "all")) return true;
    if (words.empty() || words.size() % 2 != 0) return std::nullopt;
    const std::string address = [&] {
        const auto host_name = option(options, "hostname");
        return host_name ? expand_host_name(*host_name, alias).value_or(std::string(alias)) : std::string(alias);
    }();
    bool applies = true;
    for (size_t i = 0; i < words.size(); i += 2) {
        const std::string criterion = ascii_lower(words[i]);
        if (criterion == "originalhost") {
            applies = applies && matches_list(words[i + 1], alias);
        } else if (criterion == "host") {
            applies = applies && matches_list(words[i + 1], address);
        } else {
            return std::nullopt;
        }
    }
    return applies;
}

Reading options_for(const std::vector<Block>& blocks, std::string_view alias) {
    Reading reading;
    for (const Block& block : blocks) {
        if (block.is_match) {
            const auto applies = match_applies(block.conditions, alias, reading.options);
            if (applies == false) continue;
            if (!applies) {
                const auto may_set = std::bind_front(may_set_route, std::cref(reading.options));
                if (std::ranges::any_of(block.directives, may_set)) {
                    reading.unread.push_back(fmt::format("Match {}", block.conditions));
                }
                continue;
            }
        } else if (!applies_to(block, alias)) {
            continue;
        }
        for (const Directive& directive : block.directives) {
            if (directive.keyword == "include") {
                if (may_set_route(reading.options, directive)) {
                    reading.unread.push_back(fmt::format("Include {}", directive.value));
                }
                continue;
            }
            reading.options.try_emplace(directive.keyword, directive.value);
        }
    }
    return reading;
}

HostInput host_input_for(std::string_view alias, const Reading& reading, std::string id) {
    const Options& options = reading.options;
    const auto host_name = option(options, "hostname");
    const auto expanded = host_name ? expand_host_name(*host_name, alias) : std::string(alias);
    HostInput host = imported_host({
        .name = alias,
        .host = expanded.value_or(std::string(alias)),
        .username = option(options, "user").value_or(""),
    });
    // Port 0 is kept as written; the host store decides what it means.
    host.port = parse_number<uint16_t>(option(options, "port").value_or("")).value_or(default_port(HostProtocol::ssh));
    host.id = std::move(id);
    host.group = "SSH Config";
    host.tags = std::vector<std::string>{imported_tag};
    host.color_tag = "#A78BFA";
    const auto identity = option(options, "identityfile");
    host.auth_type = identity ? AuthType::private_key : AuthType::password;
    if (identity) take_key_path(host, expand_home_path(*identity));
    const std::string agent = ascii_lower(option(options, "forwardagent").value_or(""));
    host.forward_agent = agent == "yes" || agent == "on" || agent == "true" || agent == "1";

    // A way there that cannot be taken over is said, never dropped: the host would connect to the address directly.
    if (!expanded) mark_incomplete(host, fmt::format("HostName {}", *host_name));
    if (const auto command = option(options, "proxycommand"); !is_none(command)) {
        mark_incomplete(host, fmt::format("ProxyCommand {}", *command));
    }
    for (const std::string_view keyword : left_out_keywords) {
        if (const auto value = option(options, keyword); value && !is_unset_value(*value)) {
            mark_incomplete(host, describe_field(keyword, *value));
        }
    }
    for (const std::string& line : reading.unread) mark_incomplete(host, line);
    return host;
}

/// One hop of a `ProxyJump` list.
struct Hop {
    std::string_view user;
    std::string_view host;
    std::optional<uint16_t> port;
};

/// `[user@]host[:port]`, an IPv6 address in brackets, or the same as an ssh:// address. None for anything else, such
/// as a value with tokens, which are not expanded here.
std::optional<Hop> read_hop(std::string_view text) {
    text = trim(text);
    if (text.starts_with("ssh://")) text.remove_prefix(6);
    Hop hop;
    if (const size_t at = text.rfind('@'); at != std::string_view::npos) {
        hop.user = text.substr(0, at);
        text = text.substr(at + 1);
    }
    std::string_view port;
    if (text.starts_with('[')) {
        const size_t close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        hop.host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty() && !rest.starts_with(':')) return std::nullopt;
        port = rest.empty() ? rest : rest.substr(1);
    } else if (std::ranges::count(text, ':') == 1) {
        hop.host = text.substr(0, text.find(':'));
        port = text.substr(text.find(':') + 1);
    } else {
        hop.host = text;
    }
    if (!port.empty()) {
        hop.port = parse_number<uint16_t>(port);
        if (!hop.port || *hop.port == 0) return std::nullopt;
    }
    const auto plain = [](std::string_view word) { return word.find_first_of(" \t%/@!*?,") == std::string_view::npos; };
    if (hop.host.empty() || !plain(hop.host) || !plain(hop.user)) return std::nullopt;
    return hop;
}

/// The hosts through which others are reached: the file's own host where a hop names it alone, else one added for the
/// hop, with what the file's blocks say of it, as OpenSSH applies them to a hop too.
struct JumpHosts {
    const std::vector<Block>& blocks;
    std::vector<HostInput>& hosts;
    const IdsByAlias& ids;
    std::map<std::string_view, std::string_view> pending;  ///< the `ProxyJump` value of each host of the file
    std::vector<std::string> added;

    /// The id of the last hop, each reached through the one before it; none where a hop cannot be taken over.
    std::optional<std::string> link(std::string_view alias, std::string_view value) {
        std::optional<std::string> via;
        for (const std::string_view text : split(value, ",")) {
            const auto hop = read_hop(text);
            if (!hop) return std::nullopt;
            via = hop_id(alias, *hop, via);
            if (!via) return std::nullopt;
        }
        return via;
    }

    std::optional<std::string> hop_id(std::string_view alias, const Hop& hop, const std::optional<std::string>& via) {
        const auto block = ids.find(hop.host);
        if (block != ids.end() && block->first == alias) return std::nullopt;
        const bool as_written = hop.user.empty() && !hop.port && !via;
        if (block != ids.end() && as_written) return block->second;

        const Reading reading = options_for(blocks, hop.host);
        // A hop's own jump host is taken over only where the hop is a host of the file, linked as it is; a hop after
        // another is reached through that one instead.
        if (!via && !is_none(option(reading.options, "proxyjump"))) return std::nullopt;
        HostInput jump = host_input_for(hop.host, reading, "");
        if (!hop.user.empty()) jump.username = hop.user;
        if (hop.port) jump.port = *hop.port;
        if (via) jump.jump_host_id = via;
        const auto same = [&](const HostInput& other) {
            return std::ranges::find(added, other.id.value_or("")) != added.end() && other.host == jump.host &&
                   other.port == jump.port && other.username == jump.username &&
                   other.jump_host_id == jump.jump_host_id && other.private_key_path == jump.private_key_path;
        };
        if (const auto found = std::ranges::find_if(hosts, same); found != hosts.end()) return found->id;
        jump.id = new_uuid();
        jump.name = fmt::format("跳板 {}@{}:{}", jump.username, jump.host, jump.port);
        jump.group = "SSH Config";
        const std::string made = fmt::format("导入时作为 {} 的跳板机创建", alias);
        jump.notes = jump.notes ? fmt::format("{}\n{}", *jump.notes, made) : made;
        added.push_back(*jump.id);
        hosts.push_back(jump);
        return jump.id;
    }
};

/// A host whose jump hosts lead back to it is reached by no connection, here or by OpenSSH: said.
void mark_jump_cycles(std::vector<HostInput>& hosts) {
    std::map<std::string, const HostInput*, std::less<>> by_id;
    for (const HostInput& host : hosts) {
        if (host.id) by_id.emplace(*host.id, &host);
    }
    std::vector<size_t> cyclic;
    for (size_t index = 0; index < hosts.size(); ++index) {
        std::set<std::string, std::less<>> passed;
        for (auto via = hosts[index].jump_host_id; via && passed.insert(*via).second;) {
            if (via == hosts[index].id) {
                cyclic.push_back(index);
                break;
            }
            const auto hop = by_id.find(*via);
            via = hop == by_id.end() ? std::nullopt : hop->second->jump_host_id;
        }
    }
    for (const size_t index : cyclic) mark_incomplete(hosts[index], "ProxyJump (经由的跳板机又回到本主机，形成循环)");
}

}  // namespace

std::vector<HostInput> parse_ssh_config_hosts(std::string_view text) {
    const auto blocks = read_blocks(without_byte_order_marks(text));
    const auto aliases = aliases_of(blocks);
    IdsByAlias ids;
    for (const std::string_view alias : aliases) ids[alias] = new_uuid();
    std::vector<HostInput> hosts;
    JumpHosts jumps{.blocks = blocks, .hosts = hosts, .ids = ids};
    for (const std::string_view alias : aliases) {
        const Reading reading = options_for(blocks, alias);
        hosts.push_back(host_input_for(alias, reading, ids.at(alias)));
        if (const auto jump = option(reading.options, "proxyjump"); !is_none(jump)) jumps.pending[alias] = *jump;
    }
    for (size_t index = 0; index < aliases.size(); ++index) {
        const auto pending = jumps.pending.find(aliases[index]);
        if (pending == jumps.pending.end()) continue;
        const auto linked = jumps.link(aliases[index], pending->second);
        if (linked) {
            hosts[index].jump_host_id = *linked;
        } else {
            mark_incomplete(hosts[index], fmt::format("ProxyJump {}", pending->second));
        }
    }
    mark_jump_cycles(hosts);
    return hosts;
}

}  // namespace tessaron
