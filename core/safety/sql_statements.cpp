#include "safety/sql_statements.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/text.h"

namespace tessaron {
namespace {

constexpr std::string_view destroying = "检测到高危数据库销毁语句 (DROP / TRUNCATE)";
constexpr std::string_view deleting_all = "检测到无 WHERE 条件的全表 DELETE 语句";

/// Statements that destroy a database, a table or all of a store's data, as runs of words.
constexpr std::string_view destroyers[] = {"drop database",  "drop schema", "drop table",      "drop temporary table",
                                           "drop keyspace",  "drop owned",  "drop collection", "drop measurement",
                                           "flushall",       "flushdb",     "dropdatabase(",   ".drop()",
                                           "truncate table", "drop column", "drop partition"};

/// How a dialect reads what others read otherwise.
struct Dialect {
    bool backslash_escapes = false;  ///< inside a literal, as MySQL reads it
    bool hash_comments = false;      ///< `#` to the end of the line, as MySQL reads it
};

/// One statement, twice: with the code of `/*! ... */` comments kept (a server that runs it), and without.
struct Statement {
    std::string with_code_comments;
    std::string code_only;

    void add(char c, bool in_code_comment) {
        const char spaced = is_white_space(c) ? ' ' : c;
        const auto push = [&](std::string& text) {
            if (spaced != ' ' || (!text.empty() && !text.ends_with(' '))) text += spaced;
        };
        push(with_code_comments);
        if (!in_code_comment) push(code_only);
        if (in_code_comment) push_blank(code_only);
    }
    void add_blank() {
        push_blank(with_code_comments);
        push_blank(code_only);
    }
    static void push_blank(std::string& text) {
        if (!text.empty() && !text.ends_with(' ')) text += ' ';
    }
};

/// Whether `words` stand in `text` as whole words.
bool has_words(std::string_view text, std::string_view words) {
    for (size_t at = text.find(words); at != std::string_view::npos; at = text.find(words, at + 1)) {
        // A mark at either end, as in `.drop()`, needs no boundary there.
        const auto is_word_character = [](char c) { return is_ascii_alphanumeric(c) || c == '_'; };
        const size_t end = at + words.size();
        const bool starts = at == 0 || !is_word_character(words.front()) || !is_word_character(text[at - 1]);
        const bool ends = end >= text.size() || !is_word_character(words.back()) || !is_word_character(text[end]);
        if (starts && ends) return true;
    }
    return false;
}

/// `TRUNCATE t` as a statement of its own, not the program `truncate -s 0 f`. A quoted name may follow the keyword
/// with no blank, as in `truncate"users"` or `truncate[users]`.
bool truncates(std::string_view statement) {
    const std::string_view text = trim(statement);
    if (text.starts_with("truncate[")) return true;
    return text.starts_with("truncate ") && text.size() > 9 && text[9] != '-';
}

/// Statements that build statements and run them, or keep code that runs later: what they run is not in the text.
constexpr std::string_view builders[] = {"execute",
                                         "exec",
                                         "sp_executesql",
                                         "sp_sqlexec",
                                         "create function",
                                         "create or replace function",
                                         "create procedure",
                                         "create or replace procedure",
                                         "create proc",
                                         "create trigger",
                                         "create or replace trigger",
                                         "create event",
                                         "create rule",
                                         "create or replace rule",
                                         "create definer",
                                         "create or replace definer",
                                         "alter function",
                                         "alter procedure",
                                         "create aggregate",
                                         "create operator",
                                         "create extension",
                                         "load"};

std::optional<std::string_view> judge_builders(const Statement& statement) {
    const std::string_view code = trim(statement.with_code_comments);
    const bool builds = std::ranges::any_of(builders, [&](std::string_view words) { return has_words(code, words); }) ||
                        code.starts_with("do ") || code == "do" || code.starts_with("call ") ||
                        (code.starts_with("prepare ") && has_words(code, "from"));
    if (builds) return "检测到数据库语句动态构造或保存并执行其他语句，无法确定其内容";
    return std::nullopt;
}

std::optional<std::string_view> judge(const Statement& statement) {
    const std::string_view code = statement.with_code_comments;
    if (std::ranges::any_of(destroyers, [&](std::string_view words) { return has_words(code, words); }) ||
        truncates(code) || truncates(statement.code_only)) {
        return destroying;
    }
    const std::string_view plain = statement.code_only;
    // A DELETE is kept to the rows that its own WHERE names; a WHERE in a literal or a comment names none.
    if ((has_words(plain, "delete") || has_words(code, "delete")) && !has_words(plain, "where") &&
        (has_words(plain, "from") || has_words(code, "from"))) {
        return deleting_all;
    }
    return std::nullopt;
}

using Judge = std::optional<std::string_view> (*)(const Statement&);

std::optional<std::string_view> read_as(std::string_view lower, Dialect dialect, Judge judge_one = judge) {
    Statement statement;
    std::optional<std::string_view> found;
    const auto finish = [&] {
        if (!found) found = judge_one(statement);
        statement = {};
    };
    bool in_code_comment = false;
    for (size_t i = 0; i < lower.size() && !found; ++i) {
        const char c = lower[i];
        const std::string_view rest = lower.substr(i);
        if (in_code_comment && rest.starts_with("*/")) {
            in_code_comment = false;
            statement.add_blank();
            ++i;
        } else if (rest.starts_with("/*!")) {
            in_code_comment = true;
            statement.add_blank();
            i = std::min(lower.find_first_not_of("0123456789", i + 3), lower.size()) - 1;
        } else if (rest.starts_with("/*")) {
            // PostgreSQL nests them; the first end closes it here, which ends it no later than any server does.
            i = std::min(lower.find("*/", i + 2), lower.size()) + 1;
            statement.add_blank();
        } else if (rest.starts_with("--") || (dialect.hash_comments && c == '#')) {
            i = std::min(lower.find('\n', i), lower.size());
            statement.add_blank();
        } else if (c == '\'' || c == '"' || c == '`') {
            // A literal or a quoted name: nothing in it is a word of the statement.
            size_t j = i + 1;
            while (j < lower.size()) {
                if (dialect.backslash_escapes && lower[j] == '\\' && c != '`') {
                    j += 2;
                } else if (lower[j] == c && j + 1 < lower.size() && lower[j + 1] == c) {
                    j += 2;
                } else if (lower[j] == c) {
                    break;
                } else {
                    ++j;
                }
            }
            i = std::min(j, lower.size());
            // A quoted name stands for a name, which a keyword before it may touch: `truncate"users"`.
            statement.add_blank();
            if (c != '\'') {
                statement.add('n', in_code_comment);
                statement.add_blank();
            }
        } else if (c == ';') {
            finish();
        } else {
            statement.add(c, in_code_comment);
        }
    }
    finish();
    return found;
}

}  // namespace

std::optional<std::string_view> destroys_data(std::string_view text) {
    const std::string lower = ascii_lower(text);
    for (const bool backslash_escapes : {false, true}) {
        for (const bool hash_comments : {false, true}) {
            if (const auto reason = read_as(lower, {backslash_escapes, hash_comments})) return reason;
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> builds_statements(std::string_view text) {
    const std::string lower = ascii_lower(text);
    // psql runs what a query returns as statements, or reads them from a file.
    constexpr std::string_view from_elsewhere = "检测到数据库客户端执行查询结果或文件中的语句，无法确定其内容";
    for (const std::string_view meta : {"\\gexec", "\\i ", "\\ir ", "\\include", "\\i\t"}) {
        if (lower.contains(meta)) return from_elsewhere;
    }
    // MySQL's `source FILE` and `\. FILE` stand at the start of a line.
    for (const std::string_view line : split_lines(lower)) {
        const std::string_view start = trim_start(line);
        if (start.starts_with("source ") || start.starts_with("\\. ")) return from_elsewhere;
    }
    for (const bool backslash_escapes : {false, true}) {
        for (const bool hash_comments : {false, true}) {
            if (const auto reason = read_as(lower, {backslash_escapes, hash_comments}, judge_builders)) return reason;
        }
    }
    return std::nullopt;
}

}  // namespace tessaron
