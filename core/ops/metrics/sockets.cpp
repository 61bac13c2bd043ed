/*
 * Reads a list of sockets without being told whether ss, netstat or lsof printed it. parse_row
 * judges each line by its own shape and hands it to the matching reader, which gives a row or
 * nothing, so headers and damaged lines drop out. All three readers share split_host_port for
 * address and port, then add the process if the line tells it. The rows are sorted at the end.
 */
#include "ops/metrics/readers.h"
#include "ops/words.h"

namespace tessaron::ops {
namespace {

constexpr std::string_view digits = "0123456789";

/// A row without its process yet, from an address such as "[::]:80".
std::optional<ListeningPort> split_host_port(std::string_view protocol, std::string_view address) {
    // IPv6 addresses contain colons themselves, so the last one counts: ":::22" is "::" and 22. A
    // port that is 0, above 65535 or no number gives no row.
    const auto halves = split_last(address, ":");
    const uint16_t port = halves ? parse_number<uint16_t>(halves->second).value_or(0) : 0;
    if (port == 0) return std::nullopt;
    return ListeningPort{std::string(protocol), std::string(halves->first.empty() ? "*" : halves->first), port};
}

/// tcp LISTEN 0 128 0.0.0.0:22 0.0.0.0:* users:(("sshd",pid=812,fd=3))
std::optional<ListeningPort> parse_ss_row(const Words& words) {
    auto row = split_host_port(words[0], words[4]);
    if (!row) return row;
    const std::string owner = join_from(words, 6);
    // The name is between the first two quotes, so a closed pair makes at least three pieces. With
    // several owners the first is taken.
    if (const auto pieces = split(owner, "\""); pieces.size() > 2 && !pieces[1].empty()) row->process = pieces[1];
    if (const auto halves = split_once(owner, "pid=")) {
        // Cuts "812,fd=3))" down to "812".
        row->pid = parse_number<uint32_t>(halves->second.substr(0, halves->second.find_first_not_of(digits)));
    }
    return row;
}

/// tcp 0 0 0.0.0.0:80 0.0.0.0:* LISTEN 1234/nginx: master
std::optional<ListeningPort> parse_netstat_row(const Words& words) {
    // The second column is a queue length; a word there means another kind of line.
    if (words.size() < 6 || !std::ranges::all_of(words[1], is_ascii_digit)) return std::nullopt;
    auto row = split_host_port(words[0], words[3]);
    if (!row) return row;
    // A UDP row may lack the state, so the owner can already be the sixth word. A "-" has no slash
    // and leaves the defaults.
    for (const std::string_view word : std::span(words).subspan(5)) {
        const auto halves = split_once(word, "/");
        if (!halves) continue;
        row->pid = parse_number<uint32_t>(halves->first);
        if (const auto program = trim_end(halves->second, ":"); !program.empty()) row->process = program;
        break;
    }
    return row;
}

/// node 4321 me 23u IPv6 0x1 0t0 TCP *:3000 (LISTEN)
std::optional<ListeningPort> parse_lsof_row(const Words& words) {
    // The protocol is searched for, not expected at a fixed column, and the address must follow
    // it.
    const auto node = std::ranges::find_if(words, [](std::string_view word) { return word == "TCP" || word == "UDP"; });
    // A distance below 2 covers both a missing protocol and one that is the last word.
    if (words.size() < 9 || words.end() - node < 2) return std::nullopt;
    auto row = split_host_port(ascii_lower(node[0]), node[1]);
    if (!row) return row;
    row->process = words[0];
    row->pid = parse_number<uint32_t>(words[1]);
    return row;
}

/// No tool's header has the shape of a row.
std::optional<ListeningPort> parse_row(const Words& words) {
    if (words.size() < 5) return std::nullopt;
    const std::string first = ascii_lower(words[0]);
    if (!first.starts_with("tcp") && !first.starts_with("udp")) return parse_lsof_row(words);
    // ss prints the state second, where netstat has a number.
    return words[1] == "LISTEN" || words[1] == "UNCONN" ? parse_ss_row(words) : parse_netstat_row(words);
}

}  // namespace

std::vector<ListeningPort> parse_socket_table(std::string_view text) {
    std::vector<ListeningPort> rows;
    for (const std::string_view line : split_lines(text)) {
        if (auto row = parse_row(split_words(line))) rows.push_back(*std::move(row));
    }
    // Rows equal in all three keep the order of the text.
    std::ranges::stable_sort(rows, {},
                             [](const ListeningPort& row) { return std::tie(row.port, row.protocol, row.local_addr); });
    return rows;
}

}  // namespace tessaron::ops
