#pragma once

#include <optional>
#include <string_view>

namespace tessaron {

/// The programs that send what they are given to a database as statements.
constexpr std::string_view database_clients =
    "psql mysql mariadb sqlite3 sqlite cqlsh clickhouse-client clickhouse redis-cli duckdb mongosh mongo sqlcmd isql "
    "usql litecli pgcli mycli";

/// Why the statements in `text` destroy a database, a table or all rows of one, if they do. The text is read as a
/// database server reads it, one statement at a time, with string literals, quoted names and comments left out, so
/// that a WHERE inside a literal or a comment is no WHERE. Where the dialects differ (a backslash in a literal, `#`,
/// `/*! ... */`), every reading is taken, and the worst counts.
std::optional<std::string_view> destroys_data(std::string_view text);

/// Why the statements in `text` run statements that the text does not show, if they do: `EXECUTE`, `PREPARE ... FROM`,
/// `sp_executesql`, a `DO` block, a stored function or trigger, psql's `\gexec` and `\i`.
std::optional<std::string_view> builds_statements(std::string_view text);

}  // namespace tessaron
