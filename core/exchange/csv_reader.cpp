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
    /// Columns that say something of the way there or of what runs there, by their headers, which no row takes over.
    std::vector<std::pair<size_t, std::string>> left_out;
    /// Columns under the same header as one that a role took, such as a second "host": said where they differ.
    std::vector<std::tuple<size_t, std::string, Column Columns::*>> repeated;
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

struct Record {
    Cells cells;
    bool is_comment = false;  ///< a line that begins with "#" outside quotes
};

/// Records as RFC 4180 has them: a quote that opens a cell holds commas, line breaks and doubled quotes up to the one
/// that closes it, so a cell over two lines is one cell and never a second row. A quote inside an unquoted cell is
/// text, as spreadsheet programs read it.
std::vector<Record> read_csv_records(std::string_view text) {
    std::vector<Record> records;
    Record record{.cells = Cells(1)};
    bool quoted = false;
    bool at_cell_start = true;
    bool at_record_start = true;
    const auto end_record = [&] {
        for (std::string& cell : record.cells) cell = std::string(trim(cell));
        records.push_back(std::move(record));
        record = {.cells = Cells(1)};
        at_cell_start = at_record_start = true;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                record.cells.back() += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                record.cells.back() += text[++i];
            } else {
                quoted = false;
            }
            continue;
        }
        if (at_record_start && c == '#') record.is_comment = true;
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            end_record();
            continue;
        }
        at_record_start = at_record_start && (c == ' ' || c == '\t');
        if (c == '"' && at_cell_start) {
            quoted = true;
            record.cells.back().clear();
            at_cell_start = false;
        } else if (c == ',') {
            record.cells.emplace_back();
            at_cell_start = true;
        } else {
            record.cells.back() += c;
            at_cell_start = at_cell_start && (c == ' ' || c == '\t');
        }
    }
    end_record();
    std::erase_if(records, [](const Record& of) {
        return of.is_comment || std::ranges::all_of(of.cells, [](const std::string& cell) { return cell.empty(); });
    });
    return records;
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
    const Cells headers = header;
    Columns columns;
    // "Jump Host" or "Proxy Port" names no role, however much it looks like one.
    for (size_t index = 0; index < header.size(); ++index) {
        if (!names_route_or_action(header[index])) continue;
        columns.left_out.emplace_back(index, header[index]);
        header[index].clear();
    }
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
    for (size_t index = 0; index < header.size(); ++index) {
        const auto role = std::ranges::find_if(roles, [&](const Role& of) {
            const Column taken = columns.*of.column;
            return !header[index].empty() && taken && headers[*taken] == header[index];
        });
        if (role != roles.end()) columns.repeated.emplace_back(index, header[index], role->column);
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
    mark_other_protocol(host, cell(columns.protocol));
    for (const auto& [index, header] : columns.left_out) {
        if (const std::string_view value = cell(index); !is_unset_value(value)) {
            mark_incomplete(host, describe_field(header, value));
        }
    }
    for (const auto& [index, header, role] : columns.repeated) {
        const std::string_view value = cell(index);
        if (!value.empty() && value != cell(columns.*role)) {
            mark_incomplete(
                host, fmt::format("{} (另一列，已按 {} 导入)", describe_field(header, value), cell(columns.*role)));
        }
    }
    return host;
}

}  // namespace

std::vector<HostInput> parse_csv_hosts(std::string_view text) {
    std::vector<Record> records = read_csv_records(text);
    if (records.empty()) return {};

    Columns columns{.name = 0, .host = 1, .port = 2, .username = 3, .group = 4};
    Cells first = records.front().cells;
    for (std::string& cell : first) cell = ascii_lower(cell);
    if (is_header(first)) {
        columns = columns_of(first);
        records.erase(records.begin());
    }
    std::vector<HostInput> hosts;
    for (const Record& record : records) {
        if (HostInput host = read_row(record.cells, columns); !host.host.empty()) hosts.push_back(std::move(host));
    }
    return hosts;
}

}  // namespace tessaron
