#include <algorithm>

#include "base/text.h"
#include "exchange/foreign_text.h"
#include "exchange/host_readers.h"

namespace tessaron {
namespace {

using Cells = std::vector<std::string>;
using Column = std::optional<size_t>;

struct Columns {
    Column name, host, port, username, group, tags, notes, protocol;
};

struct Role {
    Column Columns::* column;
    std::vector<std::string_view> words;
};

const Role host_role{&Columns::host, {"hostname/ip", "hostname", "host", "address", "ip"}};

/// The particular ones first: "Host Port" is the port, and "Host Name" the host.
const std::vector<Role> roles{
    {&Columns::port, {"port"}},
    {&Columns::username, {"username", "user"}},
    {&Columns::group, {"groups", "group", "folder"}},
    {&Columns::tags, {"tags", "tag"}},
    {&Columns::notes, {"notes", "description", "comment"}},
    {&Columns::protocol, {"protocol", "proto"}},
    host_role,
    {&Columns::name, {"label", "name", "alias", "title"}},
};

Cells split_csv_line(std::string_view line) {
    Cells cells(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (quoted && line.substr(i).starts_with(R"("")")) {
            cells.back() += line[++i];
        } else if (line[i] == '"') {
            quoted = !quoted;
        } else if (line[i] == ',' && !quoted) {
            cells.emplace_back();
        } else {
            cells.back() += line[i];
        }
    }
    for (std::string& cell : cells) cell = std::string(trim(cell));
    return cells;
}

// How closely a lower-cased cell names a header word, the closest first.
using Match = bool (*)(std::string_view cell, std::string_view word);

bool is_word(std::string_view cell, std::string_view word) {
    return cell == word;
}

bool has_word(std::string_view cell, std::string_view word) {
    std::string spaced = fmt::format(" {} ", cell);
    std::ranges::replace_if(spaced, std::not_fn(is_ascii_letter), ' ');
    return spaced.contains(fmt::format(" {} ", word));
}

bool has_letters_of(std::string_view cell, std::string_view word) {
    return cell.contains(word);
}

bool names_role(std::string_view cell, const Role& role, Match match) {
    return std::ranges::any_of(role.words, [&](std::string_view word) { return match(cell, word); });
}

/// As "port", "IP Address" and "HostName" are.
bool is_made_of_header_words(std::string cell) {
    const bool has_letters = std::ranges::any_of(cell, is_ascii_letter);
    for (const Role& role : roles) {
        for (const std::string_view word : role.words) cell = replace_all(cell, word, " ");
    }
    return has_letters && std::ranges::none_of(cell, is_ascii_alphanumeric);
}

bool is_port_or_address(std::string_view cell) {
    const bool dotted = trim(cell, ".").contains('.') || std::ranges::count(cell, ':') >= 2;
    return parse_number<uint16_t>(cell) || cell == "localhost" || (dotted && !cell.contains(' '));
}

/// A name such as "ghost" or "zip-server" does not make a header.
bool is_header(const Cells& cells) {
    const auto mentions_host = [](std::string_view cell) { return names_role(cell, host_role, has_letters_of); };
    return std::ranges::any_of(cells, mentions_host) && std::ranges::any_of(cells, is_made_of_header_words) &&
           std::ranges::none_of(cells, is_port_or_address);
}

/// Each cell serves one role, and a closer match goes before a looser one.
Columns columns_of(Cells header) {
    Columns columns;
    for (const Match match : {is_word, has_word, has_letters_of}) {
        for (const Role& role : roles) {
            if (columns.*role.column) continue;
            const auto cell =
                std::ranges::find_if(header, [&](std::string_view text) { return names_role(text, role, match); });
            if (cell == header.end()) continue;
            columns.*role.column = cell - header.begin();
            cell->clear();
        }
    }
    return columns;
}

std::vector<std::string> split_tags(std::string_view cell) {
    const std::string uniform = replace_all(cell, "|", ";");
    std::vector<std::string> tags;
    for (const std::string_view piece : split(uniform, ";")) {
        if (auto tag = non_blank(piece)) tags.push_back(*std::move(tag));
    }
    if (std::ranges::find(tags, imported_tag) == tags.end()) tags.emplace_back(imported_tag);
    return tags;
}

HostInput read_row(const Cells& cells, const Columns& columns) {
    const auto cell = [&](Column column) {
        return column && *column < cells.size() ? cells[*column] : std::string_view();
    };
    HostInput host = imported_host({
        .name = cell(columns.name),
        .host = cell(columns.host),
        .port = parse_number<uint16_t>(cell(columns.port)),
        .username = cell(columns.username),
        .telnet = ascii_lower(cell(columns.protocol)).contains("telnet"),
    });
    host.group = non_blank(cell(columns.group)).value_or("CSV Import");
    host.tags = split_tags(cell(columns.tags));
    host.notes = non_blank(cell(columns.notes));
    return host;
}

}  // namespace

std::vector<HostInput> parse_csv_hosts(std::string_view text) {
    std::vector<std::string_view> lines = split_lines(text);
    std::erase_if(lines, [](std::string_view line) { return is_blank(line) || trim(line).starts_with('#'); });
    if (lines.empty()) return {};

    Columns columns{.name = 0, .host = 1, .port = 2, .username = 3, .group = 4};
    if (const Cells first = split_csv_line(ascii_lower(lines.front())); is_header(first)) {
        columns = columns_of(first);
        lines.erase(lines.begin());
    }
    std::vector<HostInput> hosts;
    for (const std::string_view line : lines) {
        if (HostInput host = read_row(split_csv_line(line), columns); !host.host.empty())
            hosts.push_back(std::move(host));
    }
    return hosts;
}

}  // namespace tessaron
