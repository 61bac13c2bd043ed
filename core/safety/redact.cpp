#include "safety/redact.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <optional>
#include <ranges>
#include <vector>

#include <fmt/format.h>

#include "base/terminal_escapes.h"
#include "base/text.h"
#include "base/utf8.h"
#include "safety/encoded_copies.h"

namespace tessaron {
namespace {

constexpr size_t npos = std::string_view::npos;

// The words that make a key secret, alone or at the end of its name after `_`, `-` or `.`, in lower case.
constexpr std::string_view secret_key_words[] = {
    "password",        "passwd",      "passphrase",   "pgpassword",        "mysql_pwd",
    "secret",          "token",       "secret_key",   "secret_access_key", "api_key",
    "apikey",          "private_key", "privatekey",   "authtoken",         "accesstoken",
    "refreshtoken",    "apitoken",    "clientsecret", "secretkey",         "pass",
    "client_key_data", "psk",         "requirepass",  "masterauth",        "bindpw",
    "rootpw",          "authtok"};
// A file that stores one of these asks before it leaves; a name only has to end in one.
constexpr std::string_view stored_secret_words[] = {
    "password",   "passwd",     "passphrase",       "_pwd",           "secret",      "token",       "apikey",
    "api_key",    "privatekey", "private_key",      "accesskey",      "access_key",  "credentials", "credential",
    "secret_key", "secretkey",  "master_key",       "encryption_key", "signing_key", "_pass",       "key_base",
    "app_key",    "_passwd",    "private_key_data", "bindpw",         "rootpw",      "authtok"};
// Short names that stand for a secret only on their own, as `pass` in rclone's files, `auth` in a registry's and `psk`
// in a wireless network's.
constexpr std::string_view stored_secret_names[] = {"pass", "pw", "pwd", "auth", "_auth", "accountkey", "psk"};

/// What a rule found: the stretch from `start` to `end` gives way to `marker`, and the search goes on at `resume`.
struct Finding {
    size_t start;
    size_t end;
    std::string marker;
    size_t resume = end;

    /// Nothing to hide before `position`.
    static Finding none_before(size_t position) { return {position, position, ""}; }
};

/// The words at which a rule looks closer, in the order in which they are tried.
class Words {
public:
    enum Case { exact, any_case };

    /// Each word is filed under the bytes it may start with, so that a position is compared with those words alone.
    Words(Case letters, std::vector<std::string_view> words) : letters_(letters), words_(std::move(words)) {
        for (const std::string_view word : words_) {
            const auto file = [&](char byte) {
                auto& list = by_first_byte_[static_cast<unsigned char>(byte)];
                if (list.empty() || list.back() != word) list.push_back(word);
            };
            file(word.front());
            first_bytes_.set(static_cast<unsigned char>(word.front()));
            if (letters == any_case) {
                file(ascii_upper(word).front());
                first_bytes_.set(static_cast<unsigned char>(ascii_upper(word).front()));
            }
        }
    }

    bool may_start_with(char byte) const { return first_bytes_[static_cast<unsigned char>(byte)]; }

    std::optional<std::string_view> at_start_of(std::string_view text) const {
        for (const std::string_view word : by_first_byte_[static_cast<unsigned char>(text.front())]) {
            if (text.size() < word.size()) continue;
            if (word.size() > 1 && (text[1] | 0x20) != (word[1] | 0x20)) continue;  // most end here
            const std::string_view start = text.substr(0, word.size());
            if (letters_ == exact ? start == word : equals_ignore_ascii_case(start, word)) return word;
        }
        return std::nullopt;
    }

private:
    Case letters_;
    std::vector<std::string_view> words_;
    std::array<std::vector<std::string_view>, 256> by_first_byte_;
    std::bitset<256> first_bytes_;
};

bool is_no_secret(std::string_view text, const Finding& finding);

/// Looks at the text around a word, which lies from `start` to `end`.
using Rule = std::optional<Finding> (*)(std::string_view text, size_t start, size_t end);

struct Pass {
    Words words;
    Rule rule;
    /// Whether its words count only at the start of a word, so that the inside of one needs no look.
    bool at_word_starts = false;

    std::optional<std::string_view> word_at(std::string_view text, size_t position) const {
        if (at_word_starts && position > 0 && (is_ascii_alphanumeric(text[position - 1]) || text[position - 1] == '_'))
            return std::nullopt;
        return words.at_start_of(text.substr(position));
    }

    /// Calls `found` with each finding, in order, until it returns false.
    void scan(std::string_view text, auto found) const {
        for (size_t position = 0; position < text.size();) {
            if (!words.may_start_with(text[position])) {
                ++position;
                continue;
            }
            const auto word = word_at(text, position);
            const auto finding = word ? rule(text, position, position + word->size()) : std::nullopt;
            if (!finding) {
                ++position;
                continue;
            }
            if (!found(*finding)) return;
            position = std::max(finding->resume, position + 1);
        }
    }

    /// Whether it finds a secret: a value that is no more than a placeholder, a name in code or a label is none.
    bool finds_any(std::string_view text) const {
        bool any = false;
        scan(text,
             [&](const Finding& finding) { return !(any = !finding.marker.empty() && !is_no_secret(text, finding)); });
        return any;
    }

    std::string run(std::string_view text) const {
        std::string result;
        result.reserve(text.size());
        size_t copied = 0;
        scan(text, [&](const Finding& finding) {
            result.append(text, copied, finding.start - copied).append(finding.marker);
            copied = finding.end;
            return true;
        });
        result.append(text, copied);
        return result;
    }
};

size_t first_of(std::string_view text, std::string_view characters, size_t from) {
    return std::min(text.find_first_of(characters, from), text.size());
}

size_t skip_while(std::string_view text, size_t from, auto test) {
    while (from < text.size() && test(text[from])) ++from;
    return from;
}

bool is_quote_at(std::string_view text, size_t position) {
    return position < text.size() && (text[position] == '"' || text[position] == '\'');
}

bool is_word_start(std::string_view text, size_t position) {
    return position == 0 || !(is_ascii_alphanumeric(text[position - 1]) || text[position - 1] == '_');
}

bool is_token_char(char c) {
    return is_ascii_alphanumeric(c) || c == '_' || c == '-';
}

bool is_key_char(char c) {
    return is_ascii_alphanumeric(c) || c == '+' || c == '/' || c == '=' || c == '\\';
}

bool is_key_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/// Where the lines of a key that start at `body` end: its base64 runs, with their escaped line breaks, and the
/// fields of an encrypted key. What follows them is not the key, so it stays for whoever reads the text.
/// A short run, which may be a word of a command, belongs to the key only with its padding or before the closing line.
size_t key_lines_end(std::string_view text, size_t body, std::string_view footer) {
    constexpr size_t shortest_run = 16;
    size_t end = body;
    for (size_t position = body;;) {
        const size_t start = skip_while(text, position, is_key_space);
        const size_t run_end = skip_while(text, start, is_key_char);
        const std::string_view run = text.substr(start, run_end - start);
        const bool before_footer = text.substr(skip_while(text, run_end, is_key_space)).starts_with(footer);
        if (!run.empty() && (run.size() >= shortest_run || run.contains('=') || before_footer)) {
            end = run_end;
            if (run_end < text.size() && !is_key_space(text[run_end])) return end;
            position = run_end;
            continue;
        }
        // The two fields of an encrypted key, with their plain values only.
        const std::string_view field = text.substr(start);
        if (!field.starts_with("Proc-Type: ") && !field.starts_with("DEK-Info: ")) return end;
        end = skip_while(text, text.find(": ", start) + 2,
                         [](char c) { return is_ascii_alphanumeric(c) || c == ',' || c == '-'; });
        position = end;
    }
}

std::optional<Finding> private_key_block(std::string_view text, size_t start, size_t label) {
    constexpr std::string_view dashes = "-----";
    constexpr std::string_view end_mark = "-----END ";
    const size_t label_end = text.find(dashes, label);
    if (label_end == npos) return Finding::none_before(text.size());
    const size_t body = label_end + dashes.size();
    if (!text.substr(label, label_end - label).contains("PRIVATE KEY")) return Finding::none_before(body);

    // Only a key is hidden, so that a header cannot hide the text that comes after it.
    const size_t lines_end = key_lines_end(text, body, end_mark);
    const size_t footer = skip_while(text, lines_end, is_key_space);
    if (!text.substr(footer).starts_with(end_mark)) return Finding{start, lines_end, "[REDACTED_PRIVATE_KEY]"};
    const size_t footer_end = text.find(dashes, footer + end_mark.size());
    return Finding{start, footer_end == npos ? text.size() : footer_end + dashes.size(), "[REDACTED_PRIVATE_KEY]"};
}

/// Whether a value is a marker that an earlier redaction left, and nothing more, so that a text can be redacted twice.
bool is_marker_at(std::string_view text, size_t position, std::string_view delimiters) {
    constexpr std::string_view marker = "[REDACTED";
    if (!text.substr(position).starts_with(marker)) return false;
    const size_t close =
        skip_while(text, position + marker.size(), [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; });
    return close < text.size() && text[close] == ']' &&
           (close + 1 == text.size() || delimiters.contains(text[close + 1]));
}

std::optional<Finding> bearer_token(std::string_view text, size_t, size_t token) {
    constexpr std::string_view delimiters = "\t\n\r \"'),;]}";
    if (is_marker_at(text, token, delimiters)) return std::nullopt;
    return Finding{token, first_of(text, delimiters, token), "[REDACTED]"};
}

std::optional<Finding> url_credentials(std::string_view text, size_t, size_t authority) {
    size_t end = authority;
    while (end < text.size() && !std::string_view("\"'),/]}").contains(text[end])) {
        const DecodedChar next = decode_char(text.substr(end));
        if (is_white_space(next.code)) break;
        end += next.size;
    }
    const size_t at_sign = text.substr(authority, end - authority).rfind('@');
    if (at_sign == npos) return std::nullopt;
    return Finding{authority, authority + at_sign, "[REDACTED]", end};
}

/// Where the value begins, if the name from `start` to `end` is the key of `name = value` or `"name": value`.
std::optional<size_t> assigned_value(std::string_view text, size_t start, size_t end) {
    if (!is_word_start(text, start)) return std::nullopt;
    const auto is_space = [](char c) { return c == ' ' || c == '\t'; };
    const size_t separator = skip_while(text, is_quote_at(text, end) ? end + 1 : end, is_space);
    if (separator == text.size() || (text[separator] != ':' && text[separator] != '=')) return std::nullopt;
    if (text.substr(separator, 2) == "==") return std::nullopt;  // a comparison
    // `:=` and `=>` give a value as `=` does.
    const bool two = text.substr(separator, 2) == ":=" || text.substr(separator, 2) == "=>";
    return skip_while(text, separator + (two ? 2 : 1), is_space);
}

/// The quote that closes the one at `opening`, or else the first of `breaks`, or else the end of the text.
/// No backslash escapes it: no shell reads one inside single quotes, csh and tcsh none inside double quotes, and a
/// value that ends too early only shows more of itself, where one that ended too late could hide a command.
size_t closing_quote(std::string_view text, size_t opening, std::string_view breaks) {
    size_t position = opening + 1;
    while (position < text.size() && text[position] != text[opening] && !breaks.contains(text[position])) ++position;
    return std::min(position, text.size());
}

/// Where the word that a closing quote at `after` leaves open ends: `'ab'cd` is one value to a shell. It stops at
/// blanks, quotes, what a shell reads as an operator or as code, and what ends a member in JSON.
size_t rest_of_word(std::string_view text, size_t after) {
    return skip_while(text, after,
                      [](char c) { return !std::string_view(" \t\n\r\f\v\"'`$\\;&|()<>,]}").contains(c); });
}

/// Where an unquoted value that starts at `first` ends: at the first of `delimiters`, but past a line break that a
/// backslash escapes, with which a shell's line and the value go on.
size_t unquoted_end(std::string_view text, size_t first, std::string_view delimiters) {
    size_t end = first_of(text, delimiters, first);
    // A terminal and a file of Windows' end their lines with `\r\n`.
    const auto continued = [&](size_t at) {
        return at > first && text[at - 1] == '\\' &&
               (text[at] == '\n' || (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n'));
    };
    while (end + 1 < text.size() && continued(end)) end = first_of(text, delimiters, end + (text[end] == '\r' ? 2 : 1));
    return end;
}

/// Where code starts between `first` and `last`: a command substitution in a value runs, and is no secret to hide, as
/// in `password=$(reboot)`.
size_t before_code(std::string_view text, size_t first, size_t last) {
    const std::string_view value = text.substr(first, last - first);
    return first + std::min({value.find("$("), value.find('`'), value.size()});
}

/// Whether the quote at `opening` closes on its line with no quote of the other kind before it. Otherwise the quotes
/// that a shell reads may pair otherwise, as in `echo 'password: "x' ; reboot`, and the quoted reading would hide a
/// command: the value is then read as if it were not quoted.
bool closes_plainly(std::string_view text, size_t opening) {
    const size_t closing = closing_quote(text, opening, "\r\n");
    if (closing >= text.size() || text[closing] != text[opening]) return false;
    const char other = text[opening] == '"' ? '\'' : '"';
    return !text.substr(opening + 1, closing - opening - 1).contains(other);
}

// Types that a name is declared with, `apiKey: string`, whatever follows.
constexpr std::string_view type_names[] = {"string", "boolean", "number", "bigint", "unknown", "any",  "never",
                                           "object", "str",     "bytes",  "bool",   "int",     "void", "symbol"};

/// Whether the unquoted value at `value` is an expression of code whose end can be read, rather than a value: a call
/// or an index of a name, with its arguments closed on the line (`get_password(user)`, `form["password"]`,
/// `await getToken()`, `os.Getenv("X").strip()`), or a type that a name is declared with (`password: str = …`).
/// An argument that is no name, number or string, as in `Tr0ub(4dor)`, leaves it a value.
bool is_code_expression(std::string_view text, size_t value) {
    const auto is_name_start = [](char c) {
        return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$';
    };
    const auto is_name_char = [](char c) { return is_ascii_alphanumeric(c) || c == '_' || c == '$'; };
    size_t at = value;
    for (const std::string_view word : {"await ", "new ", "yield "}) {
        if (text.substr(at).starts_with(word)) at += word.size();
    }
    const size_t name = at;
    while (at < text.size() && is_name_start(text[at])) {
        at = skip_while(text, at, is_name_char);
        if (at + 1 < text.size() && text[at] == '.' && is_name_start(text[at + 1])) ++at;
    }
    if (at == name) return false;
    const std::string_view given = text.substr(name, at - name);
    const size_t next = skip_while(text, at, [](char c) { return c == ' ' || c == '\t'; });
    if (std::ranges::find(type_names, ascii_lower(given)) != std::end(type_names) &&
        (next == text.size() || std::string_view("=,);\r\n|").contains(text[next]))) {
        return true;
    }
    // A shell's `$(…)` is a substitution, which the callers read as code of their own.
    if (at == text.size() || (text[at] != '(' && text[at] != '[') || text[at - 1] == '$') return false;
    // `x[2]` may be a password as well as an element: an index counts as code by a name or a string alone.
    if (text[at] == '[' && (at + 1 == text.size() || is_ascii_digit(text[at + 1]) || text[at + 1] == ']')) return false;
    // The arguments, to the bracket that closes the first, on its line: names, numbers, strings and the operators
    // that join them.
    int depth = 0;
    for (; at < text.size() && text[at] != '\n' && text[at] != '\r'; ++at) {
        const char c = text[at];
        if (is_quote_at(text, at)) {
            const size_t closing = closing_quote(text, at, "\r\n");
            if (closing >= text.size() || text[closing] != c) return false;
            at = closing;
        } else if (c == '(' || c == '[') {
            ++depth;
        } else if (c == ')' || c == ']') {
            if (--depth == 0) return true;
        } else if (is_name_start(c) && is_ascii_digit(text[at - 1])) {
            return false;  // `4dor`: no name, no number
        } else if (!is_name_char(c) && !std::string_view(" \t.,:=*+-/<>!&|?").contains(c)) {
            return false;
        }
    }
    return false;
}

std::optional<Finding> password_field(std::string_view text, size_t start, size_t end) {
    const auto value = assigned_value(text, start, end);
    // What ends an unquoted value below ends a marker too.
    constexpr std::string_view delimiters = "\t\n\r &,;]}\"'|)<>";
    if (!value || is_marker_at(text, *value, delimiters)) return std::nullopt;
    if (!is_quote_at(text, *value) && is_code_expression(text, *value)) return std::nullopt;
    if (!is_quote_at(text, *value) || !closes_plainly(text, *value)) {
        const size_t first = is_quote_at(text, *value) ? *value + 1 : *value;
        // A shell's operators end an unquoted value, as in `password=x|touch F`: what follows ran.
        const size_t end_of_value = unquoted_end(text, first, "\t\n\r &,;]}\"'|)<>");
        const size_t last = before_code(text, first, end_of_value);
        // Nothing to hide, as after the prompt `Password: `, or all of it is code.
        if (last == first) return std::nullopt;
        return Finding{first, last, "[REDACTED]"};
    }
    const size_t closing = closing_quote(text, *value, "");
    const size_t code = before_code(text, *value + 1, closing);
    if (code < closing)
        return code == *value + 1 ? std::nullopt : std::optional(Finding{*value + 1, code, "[REDACTED]"});
    return Finding{*value, rest_of_word(text, closing + 1), fmt::format("{0}[REDACTED]{0}", text[*value])};
}

/// A name with the escapes of JSON, JavaScript and C for the characters of ASCII read: `\u0077`, `\x77`.
std::string unescaped_name(std::string_view name) {
    if (!name.contains('\\')) return std::string(name);
    const auto hex = [&](size_t from, size_t count) -> int {
        if (from + count > name.size()) return -1;
        int value = 0;
        for (const char c : name.substr(from, count)) {
            const int digit = c >= '0' && c <= '9'                     ? c - '0'
                              : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                                       : -1;
            if (digit < 0) return -1;
            value = value * 16 + digit;
        }
        return value;
    };
    std::string plain;
    for (size_t at = 0; at < name.size(); ++at) {
        const int code = name[at] != '\\' || at + 1 == name.size() ? -1
                         : name[at + 1] == 'u'                     ? hex(at + 2, 4)
                         : name[at + 1] == 'x'                     ? hex(at + 2, 2)
                                                                   : -1;
        if (code <= 0 || code >= 0x80) {
            plain.push_back(name[at]);
            continue;
        }
        plain.push_back(static_cast<char>(code));
        at += name[at + 1] == 'u' ? 5 : 3;
    }
    return plain;
}

/// The name of the key that a separator at `separator` follows, as in `DB_PASSWORD=`, `"client_secret": ` or
/// `token = `, in lower case, and where it begins.
struct KeyName {
    std::string name;
    size_t start;
};

std::optional<KeyName> key_before(std::string_view text, size_t separator) {
    size_t end = separator;
    // `KEY := x`, `KEY ?= x` and `KEY += x` give a value as `=` does, in a makefile and elsewhere.
    if (text[separator] == '=' && end > 0 && std::string_view(":?+").contains(text[end - 1])) --end;
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    // An element named by a string, as PHP, Python and JavaScript set one: `$conf['password'] = x`.
    if (end > 1 && text[end - 1] == ']' && is_quote_at(text, end - 2)) --end;
    if (end > 0 && is_quote_at(text, end - 1)) --end;
    const auto is_name_char = [](char c) {
        return is_ascii_alphanumeric(c) || c == '_' || c == '-' || c == '.' || c == '\\';
    };
    size_t start = end;
    while (start > 0 && end - start < 64 && is_name_char(text[start - 1])) --start;
    if (start == end || (start > 0 && is_name_char(text[start - 1]))) return std::nullopt;
    // `api-key` and `api.key` are spelt as `api_key` is, and `pass\u0077ord` as `password`.
    std::string name = ascii_lower(unescaped_name(text.substr(start, end - start)));
    std::ranges::replace_if(name, [](char c) { return c == '-' || c == '.'; }, '_');
    return KeyName{std::move(name), start};
}

/// `==`, `::` and `://` separate nothing from a value.
bool is_separator(std::string_view text, size_t position) {
    const std::string_view next = text.substr(position + 1, 1);
    return text[position] == '=' ? next != "=" && next != "~" : next != ":" && next != "/" && next != "=";
}

/// Where the value that a separator gives starts, past blanks and the `>` of an arrow: `'password' => 'x'` in PHP,
/// Perl and Ruby.
size_t value_after(std::string_view text, size_t separator) {
    const size_t after = text.substr(separator, 2) == "=>" ? separator + 2 : separator + 1;
    return skip_while(text, after, [](char c) { return c == ' ' || c == '\t'; });
}

/// Whether a key names a secret: one of the words, or ends in one after a `_`, `-` or `.`, as `API_TOKEN` does.
bool is_secret_key(std::string_view name) {
    for (const std::string_view word : secret_key_words) {
        if (name == word) return true;
        if (name.size() > word.size() && name.ends_with(word) && name[name.size() - word.size() - 1] == '_') {
            return true;
        }
    }
    return false;
}

/// Hides the value that starts at `value`: up to its closing quote when that closes plainly on its line, or else up
/// to what ends a word for a shell, in JSON or in a settings file. What an earlier pass hid stays as it hid it.
std::optional<Finding> hidden_value(std::string_view text, size_t value) {
    if (text.substr(is_quote_at(text, value) ? value + 1 : value).starts_with("[REDACTED")) return std::nullopt;
    // A quote that is not closed plainly on its line hides no more than an unquoted value: what follows may be a
    // command that ran, or output that somebody waits for.
    if (!is_quote_at(text, value) && is_code_expression(text, value)) return std::nullopt;
    // A here-document, as HCL and shells give a value over lines: `password = <<EOF`, `<<-EOT`, `<<~X`.
    if (text.substr(value, 2) == "<<" && value + 2 < text.size()) {
        const size_t word =
            skip_while(text, value + 2, [](char c) { return c == '-' || c == '~' || c == '\'' || c == '"'; });
        const size_t word_end = skip_while(text, word, [](char c) { return is_ascii_alphanumeric(c) || c == '_'; });
        const size_t body = text.find('\n', word_end);
        if (word_end == word || body == npos) return std::nullopt;
        const std::string_view delimiter = text.substr(word, word_end - word);
        size_t line = body + 1;
        while (line < text.size()) {
            const size_t next = first_of(text, "\n", line);
            if (trim(text.substr(line, next - line), " \t\r") == delimiter) break;
            line = next == text.size() ? next : next + 1;
        }
        const size_t last = line > body + 1 && text[line - 1] == '\n' ? line - 1 : line;
        if (last <= body + 1 || text.substr(body + 1).starts_with("[REDACTED")) return std::nullopt;
        return Finding{body + 1, last, "[REDACTED_SECRET]"};
    }
    // Markup's unparsed text: `<password><![CDATA[x]]></password>`.
    if (text.substr(value).starts_with("<![CDATA[")) {
        const size_t closing = text.find("]]>", value + 9);
        if (closing == npos || closing == value + 9) return std::nullopt;
        return Finding{value + 9, closing, "[REDACTED_SECRET]"};
    }
    // A string of three quotes, as Python and TOML write one over lines, to its closing three.
    if (const std::string_view three = text.substr(value, 3); three == "\"\"\"" || three == "\'\'\'") {
        constexpr size_t longest = 64 << 10;
        const size_t closing = text.substr(0, std::min(text.size(), value + 3 + longest)).find(three, value + 3);
        const size_t last = closing == npos ? std::min(text.size(), value + 3 + longest) : closing;
        if (last == value + 3) return std::nullopt;
        return Finding{value + 3, last, "[REDACTED_SECRET]"};
    }
    const bool quoted = is_quote_at(text, value) && closes_plainly(text, value);
    const size_t first = is_quote_at(text, value) ? value + 1 : value;
    const size_t closing =
        quoted ? closing_quote(text, value, "\r\n") : unquoted_end(text, first, "\t\n\f\r \"'),;}&|<>");
    const size_t last = before_code(text, first, closing);
    if (first == last) return std::nullopt;
    if (quoted && last == closing)
        return Finding{first, rest_of_word(text, closing + 1), fmt::format("[REDACTED_SECRET]{}", text[value])};
    return Finding{first, last, "[REDACTED_SECRET]"};
}

std::optional<Finding> secret_variable(std::string_view text, size_t separator, size_t) {
    if (!is_separator(text, separator)) return std::nullopt;
    const auto key = key_before(text, separator);
    if (!key || !is_secret_key(key->name)) return std::nullopt;
    // An arrow gives a member of code, which the settings' rule reads with its references and calls.
    if (text.substr(separator, 2) == "=>") return std::nullopt;
    return hidden_value(text, value_after(text, separator));
}

struct TokenForm {
    std::string_view prefix;
    size_t least_length;  ///< after the prefix
    std::string_view marker;
    bool dotted = false;  ///< whether its body holds dots too
};

// The published prefixes of the common services' keys and tokens, with the shortest body that each is issued with, so
// that a word which merely starts the same way stays.
constexpr TokenForm token_forms[] = {
    {"AKIA", 16, "[REDACTED_AWS_KEY]"},
    {"ASIA", 16, "[REDACTED_AWS_KEY]"},
    {"LTAI", 12, "[REDACTED_ALIYUN_KEY]"},
    {"ghp_", 20, "[REDACTED_GH_TOKEN]"},
    {"gho_", 20, "[REDACTED_GH_TOKEN]"},
    {"ghu_", 20, "[REDACTED_GH_TOKEN]"},
    {"ghs_", 20, "[REDACTED_GH_TOKEN]"},
    {"ghr_", 20, "[REDACTED_GH_TOKEN]"},
    {"github_pat_", 20, "[REDACTED_GH_TOKEN]"},
    {"glpat-", 20, "[REDACTED_GITLAB_TOKEN]"},
    {"gldt-", 20, "[REDACTED_GITLAB_TOKEN]"},
    {"glptt-", 20, "[REDACTED_GITLAB_TOKEN]"},
    {"glrt-", 20, "[REDACTED_GITLAB_TOKEN]"},
    {"gloas-", 20, "[REDACTED_GITLAB_TOKEN]"},
    {"xoxb-", 10, "[REDACTED_SLACK_TOKEN]"},
    {"xoxp-", 10, "[REDACTED_SLACK_TOKEN]"},
    {"xoxa-", 10, "[REDACTED_SLACK_TOKEN]"},
    {"xoxe-", 10, "[REDACTED_SLACK_TOKEN]"},
    {"xoxr-", 10, "[REDACTED_SLACK_TOKEN]"},
    {"xoxs-", 10, "[REDACTED_SLACK_TOKEN]"},
    {"xapp-", 10, "[REDACTED_SLACK_TOKEN]"},
    {"npm_", 36, "[REDACTED_NPM_TOKEN]"},
    {"pypi-AgE", 50, "[REDACTED_PYPI_TOKEN]"},
    {"sk-", 20, "[REDACTED_API_KEY]"},
    {"sk_live_", 20, "[REDACTED_API_KEY]"},
    {"rk_live_", 20, "[REDACTED_API_KEY]"},
    {"sk_test_", 20, "[REDACTED_API_KEY]"},
    {"hf_", 30, "[REDACTED_API_KEY]"},
    {"xai-", 40, "[REDACTED_API_KEY]"},
    {"AIza", 35, "[REDACTED_GOOGLE_KEY]"},
    {"ya29.", 20, "[REDACTED_GOOGLE_TOKEN]", true},
    {"AGE-SECRET-KEY-1", 50, "[REDACTED_AGE_KEY]"},
    {"hvs.", 20, "[REDACTED_VAULT_TOKEN]", true},
    {"hvb.", 20, "[REDACTED_VAULT_TOKEN]", true},
    {"dop_v1_", 40, "[REDACTED_API_KEY]"},
    {"doo_v1_", 40, "[REDACTED_API_KEY]"},
    {"dor_v1_", 40, "[REDACTED_API_KEY]"},
    {"SG.", 40, "[REDACTED_API_KEY]", true},
    {"shpat_", 32, "[REDACTED_API_KEY]"},
    {"shpss_", 32, "[REDACTED_API_KEY]"},
    {"glsa_", 32, "[REDACTED_API_KEY]"},
    {"cio", 32, "[REDACTED_API_KEY]"},
    {"glc_", 32, "[REDACTED_API_KEY]"},
    {"ATATT3", 50, "[REDACTED_API_KEY]"},
    {"ATBB", 30, "[REDACTED_API_KEY]"},
    {"lin_api_", 32, "[REDACTED_API_KEY]"},
    {"PMAK-", 40, "[REDACTED_API_KEY]"},
    {"dapi", 32, "[REDACTED_API_KEY]"},
    {"gsk_", 40, "[REDACTED_API_KEY]"},
    {"r8_", 30, "[REDACTED_API_KEY]"},
    {"pplx-", 40, "[REDACTED_API_KEY]"},
    {"tvly-", 30, "[REDACTED_API_KEY]"},
    {"dckr_pat_", 20, "[REDACTED_API_KEY]"},
    {"rubygems_", 40, "[REDACTED_API_KEY]"},
    {"sbp_", 40, "[REDACTED_API_KEY]"},
    {"dp.pt.", 40, "[REDACTED_API_KEY]", true},
    {"pul-", 40, "[REDACTED_API_KEY]"},
};

std::vector<std::string_view> token_prefixes() {
    std::vector<std::string_view> prefixes;
    for (const TokenForm& form : token_forms) prefixes.push_back(form.prefix);
    return prefixes;
}

std::optional<Finding> access_token(std::string_view text, size_t start, size_t body) {
    if (!is_word_start(text, start)) return std::nullopt;
    const std::string_view prefix = text.substr(start, body - start);
    const TokenForm& form = *std::ranges::find(token_forms, prefix, &TokenForm::prefix);
    const size_t end = skip_while(text, body, [&](char c) { return is_token_char(c) || (form.dotted && c == '.'); });
    if (end - body < form.least_length) return std::nullopt;
    return Finding{start, end, std::string(form.marker)};
}

// The password hashes of crypt(3) and of the usual libraries: MD5, bcrypt, SHA-256 and SHA-512, scrypt, yescrypt,
// gost-yescrypt, Argon2, Apache's MD5 and the portable hashes of PHP, as a shadow file, a password file or a database
// holds them. Most keep their salt and digest apart by one more `$`; the portable ones are one run of a fixed length.
struct HashForm {
    std::string_view prefix;
    bool parted = true;  ///< whether a `$` parts its salt from its digest
};

constexpr HashForm hash_forms[] = {
    {"$1$"},
    {"$2a$"},
    {"$2b$"},
    {"$2x$"},
    {"$2y$"},
    {"$5$"},
    {"$6$"},
    {"$7$"},
    {"$y$"},
    {"$gy$"},
    {"$apr1$"},
    {"$argon2i$"},
    {"$argon2d$"},
    {"$argon2id$"},
    {"$scrypt$"},
    {"$sha1$"},
    {"$md5$"},
    {"$pbkdf2-sha256$"},
    {"$pbkdf2-sha512$"},
    {"$P$", false},
    {"$H$", false},
    // Django's, which name the algorithm first.
    {"pbkdf2_sha256$"},
    {"pbkdf2_sha1$"},
    {"argon2$"},
    {"bcrypt_sha256$"},
    {"bcrypt$"},
    {"scrypt$"},
    {"sha1$"},
    {"md5$"},
};

std::vector<std::string_view> hash_prefixes() {
    std::vector<std::string_view> prefixes;
    for (const HashForm& form : hash_forms) prefixes.push_back(form.prefix);
    return prefixes;
}

bool is_hash_char(char c) {
    return is_ascii_alphanumeric(c) || std::string_view("./$=,+-").contains(c);
}

/// A shell's `$1$2` is too short to be a hash, and a variable's name is not one.
std::optional<Finding> password_hash(std::string_view text, size_t start, size_t body) {
    constexpr size_t shortest_body = 16;
    constexpr size_t portable_body = 31;
    if (!is_word_start(text, start)) return std::nullopt;
    const HashForm& form = *std::ranges::find(hash_forms, text.substr(start, body - start), &HashForm::prefix);
    const size_t end = skip_while(text, body, is_hash_char);
    const std::string_view rest = text.substr(body, end - body);
    const bool whole = form.parted ? rest.size() >= shortest_body && rest.contains('$') : rest.size() >= portable_body;
    if (!whole) return Finding::none_before(end);
    return Finding{start, end, "[REDACTED_PASSWORD_HASH]"};
}

/// A token is the last three dotted parts of a run of token characters, so one look settles the whole run.
std::optional<Finding> web_token(std::string_view text, size_t start, size_t) {
    constexpr size_t shortest_part = 10;
    constexpr size_t shortest_token = 36;
    const size_t end = skip_while(text, start, [](char c) { return is_token_char(c) || c == '.'; });
    const auto parts = split(text.substr(start, end - start), ".");
    if (parts.size() < 3) return Finding::none_before(end);

    const std::string_view first = parts[parts.size() - 3];
    const size_t header = first.size() - std::min(first.find("eyJ"), first.size());
    const size_t payload = parts[parts.size() - 2].size();
    const size_t signature = parts.back().size();
    const size_t length = header + 1 + payload + 1 + signature;
    if (std::min({header, payload, signature}) < shortest_part || length < shortest_token)
        return Finding::none_before(end);
    return Finding{end - length, end, "[REDACTED_JWT]"};
}

/// Whether a key's line or member starts with it: `KEY=`, `  key: `, `export KEY=`, `{"key":`, `,key=`, `?key=`.
bool starts_an_entry(std::string_view text, size_t key) {
    const auto skip_blanks = [&](size_t at) {
        while (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t')) --at;
        return at;
    };
    // `?key=` starts a query's member; `? "key" :` is the choice of an expression.
    if (key > 0 && text[key - 1] == '?') return true;
    size_t before = key;
    if (before > 0 && is_quote_at(text, before - 1)) --before;
    before = skip_blanks(before);
    // `export KEY=`, `cd /x && export KEY=`, `local KEY=`: the words that give a shell's variables.
    for (const std::string_view word : {"export", "local", "readonly", "declare -x", "typeset -x"}) {
        const bool after_word = before < key && before >= word.size() &&
                                text.substr(before - word.size(), word.size()) == word &&
                                is_word_start(text, before - word.size());
        if (after_word) {
            before = skip_blanks(before - word.size());
            break;
        }
    }
    if (before >= 2 && text.substr(before - 2, 2) == "- ") before -= 2;
    // `${TOKEN:-x}` is a shell's expansion, not a member of an object.
    if (before >= 2 && text.substr(before - 2, 2) == "${") return false;
    if (before == 0 || std::string_view("\n\r{,;&(|").contains(text[before - 1])) return true;
    // A module's arguments on a line of PAM's: `auth sufficient pam_ldap.so bindpw=x`.
    constexpr size_t longest_line = 512;
    const size_t line_start = [&] {
        size_t at = before;
        while (at > 0 && before - at < longest_line && text[at - 1] != '\n' && text[at - 1] != '\r') --at;
        return at;
    }();
    const std::string_view line = trim_start(text.substr(line_start, before - line_start), " \t-");
    const bool pam = std::ranges::any_of(
        std::initializer_list<std::string_view>{"auth", "account", "password", "session"}, [&](std::string_view type) {
            return line.starts_with(type) && line.size() > type.size() &&
                   (line[type.size()] == ' ' || line[type.size()] == '\t');
        });
    if (pam && (line.contains(".so ") || line.ends_with(".so"))) return true;
    // Or the first word of its line leads to it, as in `//registry.example/:_authToken=`. A longer word than any such
    // line holds is looked at no further, so that a line of separators costs no more than its length.
    constexpr size_t longest_word = 256;
    const size_t word = before;
    while (before > 0 && word - before < longest_word && !std::string_view(" \t\n\r").contains(text[before - 1])) {
        --before;
    }
    while (before > 0 && word - before < longest_word && (text[before - 1] == ' ' || text[before - 1] == '\t')) {
        --before;
    }
    return before == 0 || text[before - 1] == '\n' || text[before - 1] == '\r';
}

/// Whether a key's name, in lower case and with `_` for `-` and `.`, is one a settings file keeps a secret under.
bool names_stored_secret(std::string_view name) {
    return std::ranges::find(stored_secret_names, name) != std::end(stored_secret_names) ||
           std::ranges::any_of(stored_secret_words, [&](std::string_view word) { return name.ends_with(word); });
}

/// A value that refers to one kept elsewhere, `$DB_PASSWORD`, `%TOKEN%`, `{{ secret }}`, or an earlier redaction.
bool is_reference(char first) {
    return std::string_view("$%{[").contains(first);
}

/// Markup that names a setting in an attribute and gives its value in another or as the element's text:
/// `<add key="DbPassword" value="x" />`, `<entry key="db.password">x</entry>`, `<input name="password" value="x">`.
std::optional<Finding> named_markup_secret(std::string_view text, size_t start, size_t end) {
    constexpr size_t longest_tag = 1024;
    if (start == 0 || (text[start - 1] != ' ' && text[start - 1] != '\t') || !is_quote_at(text, end))
        return std::nullopt;
    const size_t name_end = text.find(text[end], end + 1);
    const size_t tag_start = text.rfind('<', start);
    if (name_end == npos || tag_start == npos || start - tag_start > longest_tag) return std::nullopt;
    std::string name = ascii_lower(text.substr(end + 1, name_end - end - 1));
    std::ranges::replace_if(name, [](char c) { return c == '-' || c == '.'; }, '_');
    if (!names_stored_secret(name)) return std::nullopt;
    const size_t tag_end = text.find('>', name_end);
    if (tag_end == npos) return std::nullopt;
    const std::string_view tag = text.substr(tag_start, tag_end - tag_start);
    // The value's own attribute, wherever in the tag.
    for (size_t at = tag.find("value="); at != npos; at = tag.find("value=", at + 1)) {
        if (at == 0 || (tag[at - 1] != ' ' && tag[at - 1] != '\t') || !is_quote_at(tag, at + 6)) continue;
        const size_t value = tag_start + at + 7;
        const size_t closing = text.find(tag[at + 6], value);
        if (closing == npos || closing == value || is_reference(text[value])) return std::nullopt;
        return Finding{value, closing, "[REDACTED_SECRET]"};
    }
    // Or the element's text, when the element closes right after it.
    const size_t element_end = first_of(tag, " \t/", 1);
    const std::string closing_tag = fmt::format("</{}>", tag.substr(1, element_end - 1));
    const size_t value = tag_end + 1;
    const size_t value_end = first_of(text, "<\r\n", value);
    if (value_end == value || is_reference(text[value]) || !text.substr(value_end).starts_with(closing_tag))
        return std::nullopt;
    return Finding{value, value_end, "[REDACTED_SECRET]"};
}

/// A secret-named key given a value in a file that keeps settings. Any name that ends in a secret word counts, as
/// `PrivateKey` and `_authToken` do, for the file then only needs a look before it leaves.
std::optional<Finding> stored_secret(std::string_view text, size_t separator, size_t) {
    if (!is_separator(text, separator)) return std::nullopt;
    const auto key = key_before(text, separator);
    if (!key) return std::nullopt;
    // Markup names a value by its element, `<password>x</password>`, and code by a quoted name and a comma, as in
    // `define('DB_PASSWORD', 'x')`; a comma after a bare word is prose or a table.
    if (text[separator] == '>' && (key->start == 0 || text[key->start - 1] != '<')) return std::nullopt;
    // The name is quoted on both sides there, and one of the short names, `("pwd", "pane")`, is no secret's.
    if (text[separator] == ',') {
        const size_t end = text.find_last_not_of(' ', separator - 1);
        const size_t value = text.find_first_not_of(' ', separator + 1);
        if (end == npos || !is_quote_at(text, end) || value == npos || !is_quote_at(text, value)) return std::nullopt;
        if (key->start == 0 || !is_quote_at(text, key->start - 1)) return std::nullopt;
        // A call's or a list's member, `define('X', 'y')`: in JSON `"kind":"Secret","data"` is a value and a name.
        const size_t opening = key->start < 2 ? npos : text.find_last_not_of(" \t", key->start - 2);
        if (opening != npos && !std::string_view("([,").contains(text[opening])) return std::nullopt;
        if (std::ranges::find(stored_secret_names, key->name) != std::end(stored_secret_names)) return std::nullopt;
    }
    if (!names_stored_secret(key->name) || !starts_an_entry(text, key->start)) return std::nullopt;
    const size_t given = value_after(text, separator);
    // A string of three quotes, a here-document or markup's unparsed text, over lines.
    if (const std::string_view three = text.substr(given, 3);
        three == "\"\"\"" || three == "\'\'\'" ||
        (three.starts_with("<<") && three.size() == 3 &&
         (is_ascii_letter(three[2]) || three[2] == '-' || three[2] == '~')) ||
        text.substr(given).starts_with("<![CDATA[")) {
        return hidden_value(text, given);
    }
    const bool quoted = is_quote_at(text, given);
    const size_t value = quoted ? given + 1 : given;
    // No value, markup, or a reference to one kept elsewhere: `$DB_PASSWORD`, `%TOKEN%`, `{{ secret }}`.
    if (value == text.size() || std::string_view("\r\n\"'<$%{").contains(text[value])) return std::nullopt;
    // Nor code that fetches one, as `password = os.getenv("X")` or `token = form['token']` are.
    if (!quoted) {
        const std::string_view rest = text.substr(value, first_of(text, "\r\n;,}", value) - value);
        if (rest.find_first_of("([") != std::string_view::npos) return std::nullopt;
    }
    for (const std::string_view empty : {"null", "none", "false", "true", "~"}) {
        const std::string_view rest = text.substr(value, empty.size() + 1);
        if (equals_ignore_ascii_case(rest.substr(0, empty.size()), empty) &&
            (rest.size() == empty.size() || !is_token_char(rest.back()))) {
            return std::nullopt;
        }
    }
    // A shell's working folder is no password.
    if (key->name.ends_with("pwd") && std::string_view("/~").contains(text[value])) return std::nullopt;
    if (text[separator] == '>') return Finding{value, first_of(text, "<\r\n", value), "[REDACTED_SECRET]"};
    return hidden_value(text, given);
}

/// `Authorization: Basic dTpw`, `"Proxy-Authorization": "Negotiate x"`: what follows the scheme, or the value itself.
std::optional<Finding> authorization(std::string_view text, size_t, size_t end) {
    const auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
    const size_t name_end = is_quote_at(text, end) ? end + 1 : end;
    size_t at = skip_while(text, name_end, is_blank);
    // A web server's directive gives the header's value after a blank, quoted: `proxy_set_header Authorization "…"`.
    const bool directive = at > name_end && is_quote_at(text, at);
    if (at == text.size() || (text[at] != ':' && text[at] != '=' && !directive)) return std::nullopt;
    at = skip_while(text, directive ? at : at + 1, is_blank);
    if (is_quote_at(text, at)) ++at;
    const size_t scheme = skip_while(text, at, [](char c) { return is_ascii_alphanumeric(c) || c == '-'; });
    const bool has_scheme = scheme > at && scheme < text.size() && text[scheme] == ' ';
    const size_t value = has_scheme ? skip_while(text, scheme, is_blank) : at;
    constexpr std::string_view delimiters = "\t\n\r \"'),;]}";
    if (is_marker_at(text, value, delimiters)) return std::nullopt;
    const size_t value_end = first_of(text, delimiters, value);
    // A bare value is a token only when it is as long as one: `Authorization: required` is prose.
    constexpr size_t shortest_bare = 16;
    if (value_end == value || (!has_scheme && value_end - value < shortest_bare)) return std::nullopt;
    return Finding{value, value_end, "[REDACTED]"};
}

/// `Cookie: sid=x; theme=dark`, `Set-Cookie: sid=x; Path=/`, `"cookie": "sid=x"`: a session is as good as its
/// password, so the whole value goes, to the end of its line or its closing quote.
std::optional<Finding> cookie_header(std::string_view text, size_t start, size_t end) {
    if (start > 0 && (is_ascii_alphanumeric(text[start - 1]) || text[start - 1] == '_')) return std::nullopt;
    const auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t at = skip_while(text, is_quote_at(text, end) ? end + 1 : end, is_blank);
    if (at == text.size() || text[at] != ':') return std::nullopt;
    at = skip_while(text, at + 1, is_blank);
    const bool quoted = is_quote_at(text, at);
    const size_t value = quoted ? at + 1 : at;
    // A header given in quotes, as to `curl -H`, ends where they close.
    const std::string_view ends = start > 0 && is_quote_at(text, start - 1) ? text.substr(start - 1, 1) : "";
    // A header's length at most, so that text of nothing but names costs no more than its length; a longer value is
    // hidden that far, and the rest of it after.
    constexpr size_t longest = 8192;
    const std::string_view rest = text.substr(0, std::min(text.size(), value + longest));
    const size_t value_end =
        quoted ? closing_quote(rest, at, "\r\n") : first_of(rest, fmt::format("\r\n{}", ends), value);
    if (is_marker_at(text, value, "\r\n\"'")) return std::nullopt;
    // No cookie of a name and a value: nor any in the rest of that stretch, which is then looked at once.
    if (!text.substr(value, value_end - value).contains('=')) return Finding::none_before(value_end);
    return Finding{value, value_end, "[REDACTED]"};
}

/// The program that a command starts with, without its folder: the first word of the command that `position` lies
/// in, past assignments and the wrappers that run what follows them. A short look back, so that text of nothing but
/// options costs no more than its length.
std::string program_before(std::string_view text, size_t position) {
    constexpr size_t longest_look = 256;
    size_t start = position;
    while (start > 0 && position - start < longest_look && !std::string_view("\n\r;|&(`").contains(text[start - 1]))
        --start;
    constexpr std::string_view wrappers[] = {"sudo", "env", "exec", "command", "time", "nohup", "nice", "doas"};
    // A shell's prompt before the command, as its echo shows it: `user@host:~$ mysql -p…`, `[root@db ~]# `, `❯ `,
    // and the prompts of a search through the history: bash's `(reverse-i-search)`hun': `, zsh's `bck-i-search: `.
    const auto is_prompt_end = [](std::string_view word) {
        return word.size() > 1 && (word.ends_with('$') || word.ends_with('#') || word.ends_with('%') ||
                                   (word.ends_with('>') && !word.starts_with('>') && !word.starts_with('2')) ||
                                   word.ends_with("':") || word.ends_with("i-search:"));
    };
    std::string program;
    for (const std::string_view word : split(text.substr(start, position - start), " ")) {
        const std::string_view bare = trim(word, "\t'\"");
        if (is_prompt_end(bare) || bare == "$" || bare == "#" || bare == "%" || bare == "\xe2\x9d\xaf") {
            program.clear();
            continue;
        }
        if (!program.empty() || bare.empty() || bare.contains('=') || bare.starts_with('-')) continue;
        const std::string_view name = bare.substr(bare.find_last_of('/') + 1);
        if (std::ranges::find(wrappers, name) != std::end(wrappers)) continue;
        program = ascii_lower(name);
    }
    return program;
}

/// How a program takes a password on its command line: after an option of its own, attached to it or as the next
/// word, whole or after the user's name and a separator.
struct PasswordOption {
    std::string_view program;  ///< a name, or the start of the names of a family, as `mysql` stands for `mysqldump`
    std::string_view option;
    bool attached_only = false;   ///< `mysql -p x` asks for a password and names the database `x`
    char parting = '\0';          ///< `curl -u user:x`, `smbclient -U user%x`
    std::string_view subcommand;  ///< a word that must come before the option, as `login` does for `docker -p`
};

constexpr PasswordOption password_options[] = {
    {"mysql", "-p", true},
    {"mariadb", "-p", true},
    {"mycli", "-p", true},
    {"sshpass", "-p"},
    {"redis-cli", "-a"},
    {"keydb-cli", "-a"},
    {"mongo", "-p"},
    {"mongosh", "-p"},
    {"mongodump", "-p"},
    {"mongorestore", "-p"},
    {"7z", "-p", true},
    {"7za", "-p", true},
    {"7zz", "-p", true},
    {"zip", "-P"},
    {"unzip", "-P"},
    {"rar", "-p", true},
    {"unrar", "-p", true},
    {"curl", "-u", false, ':'},
    {"smbclient", "-U", false, '%'},
    {"rpcclient", "-U", false, '%'},
    {"ldapsearch", "-w"},
    {"ldapmodify", "-w"},
    {"ldapadd", "-w"},
    {"ldapdelete", "-w"},
    {"chpasswd", "-e"},
    {"sqlcmd", "-P"},
    {"bcp", "-P"},
    {"docker", "-p", false, '\0', "login"},
    {"podman", "-p", false, '\0', "login"},
    {"nerdctl", "-p", false, '\0', "login"},
    {"buildah", "-p", false, '\0', "login"},
    {"skopeo", "-p", false, '\0', "login"},
    {"helm", "-p", false, '\0', "login"},
    {"oras", "-p", false, '\0', "login"},
    {"smbpasswd", "-w"},
    {"ipmitool", "-P"},
    {"rdesktop", "-p"},
    {"lftp", "-u", false, ','},
    {"net", "-U", false, '%'},
    {"winexe", "-U", false, '%'},
    {"snmpwalk", "-A"},
    {"snmpwalk", "-X"},
    {"snmpget", "-A"},
    {"snmpget", "-X"},
    {"snmpset", "-A"},
    {"snmpset", "-X"},
    {"snmpbulkwalk", "-A"},
    {"snmpbulkwalk", "-X"},
    {"openssl", "-k"},
    {"ssh-keygen", "-N"},
    {"ssh-keygen", "-P"},
    {"ldappasswd", "-w"},
    {"ldappasswd", "-s"},
    {"ldappasswd", "-a"},
    {"ldapwhoami", "-w"},
    {"ldapmodrdn", "-w"},
    {"ldapcompare", "-w"},
    {"ldapexop", "-w"},
    {"az", "-p", false, '\0', "login"},
    {"xfreerdp", "/p:", true},
    {"wlfreerdp", "/p:", true},
    {"sdl-freerdp", "/p:", true},
};

/// The options of the table above, each once.
std::vector<std::string_view> short_options() {
    std::vector<std::string_view> options;
    for (const PasswordOption& form : password_options) {
        if (std::ranges::find(options, form.option) == options.end()) options.push_back(form.option);
    }
    return options;
}

bool runs(std::string_view program, const PasswordOption& form) {
    return program == form.program || (program.starts_with(form.program) && form.program.size() >= 5);
}

/// Whether `word` stands as a word in the command before `position`, within a short look back.
bool has_word_before(std::string_view text, size_t position, std::string_view word) {
    constexpr size_t longest_look = 256;
    size_t start = position;
    while (start > 0 && position - start < longest_look && !std::string_view("\n\r;|&").contains(text[start - 1]))
        --start;
    for (const std::string_view each : split(text.substr(start, position - start), " ")) {
        if (trim(each, "\t'\"") == word) return true;
    }
    return false;
}

/// A password given on a command line, by the table above.
std::optional<Finding> short_option(std::string_view text, size_t start, size_t end) {
    if (start > 0 && !std::string_view(" \t'\"").contains(text[start - 1])) return std::nullopt;
    const bool attached = end < text.size() && !std::string_view(" \t\r\n").contains(text[end]);
    const size_t value = attached ? end : skip_while(text, end, [](char c) { return c == ' ' || c == '\t'; });
    if (value == text.size() || std::string_view("\r\n-").contains(text[value])) return std::nullopt;
    const std::string_view option = text.substr(start, end - start);
    const std::string program = program_before(text, start);
    const auto form = std::ranges::find_if(password_options, [&](const PasswordOption& form) {
        return form.option == option && runs(program, form) && (attached || !form.attached_only) &&
               (form.subcommand.empty() || has_word_before(text, start, form.subcommand));
    });
    if (form == std::end(password_options)) return std::nullopt;
    if (!form->parting) return hidden_value(text, value);
    const size_t word_end = first_of(text, " \t\r\n;|&", value);
    const size_t part = text.substr(value, word_end - value).find(form->parting);
    if (part == npos) return std::nullopt;
    const size_t secret = value + part + 1;
    const size_t secret_end = first_of(text, " \t\r\n;|&'\"", secret);
    if (secret_end == secret || is_marker_at(text, secret, " \t\r\n;|&'\"")) return std::nullopt;
    return Finding{secret, secret_end, "[REDACTED]"};
}

/// The options of one dash that take a password as the next word, whatever the program: `keytool -storepass x`,
/// `openssl pkcs12 -passout pass:x`.
std::optional<Finding> dashed_option(std::string_view text, size_t start, size_t end) {
    if (start > 0 && !std::string_view(" \t'\"").contains(text[start - 1])) return std::nullopt;
    if (end == text.size() || (text[end] != ' ' && text[end] != '=')) return std::nullopt;
    size_t value = skip_while(text, end + 1, [](char c) { return c == ' '; });
    if (value == text.size() || text[value] == '-') return std::nullopt;
    const std::string_view given = text.substr(value);
    if (given.starts_with("env:") || given.starts_with("file:") || given.starts_with("fd:") || given == "stdin")
        return std::nullopt;
    if (given.starts_with("pass:")) value += 5;
    return hidden_value(text, value);
}

/// Whether `position` starts a line or a command: after a line break, `;`, `&&`, `||`, `|` or `(`, past blanks.
bool starts_a_command(std::string_view text, size_t position) {
    while (position > 0 && (text[position - 1] == ' ' || text[position - 1] == '\t')) --position;
    return position == 0 || std::string_view("\n\r;&|(").contains(text[position - 1]);
}

/// A secret-named variable given its value after a blank rather than `=`, by the words that set one so:
/// a container file's `ENV DB_PASSWORD x`, csh's `setenv`, fish's `set -gx`, a web server's `SetEnv` and
/// `fastcgi_param`.
std::optional<Finding> spaced_assignment(std::string_view text, size_t start, size_t end) {
    if (!starts_a_command(text, start) || end == text.size() || (text[end] != ' ' && text[end] != '\t'))
        return std::nullopt;
    const auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
    const std::string word = ascii_lower(text.substr(start, end - start));
    size_t name = skip_while(text, end, is_blank);
    // fish's scopes and exports: `set -x`, `set -gx`, `set --export`.
    bool options = false;
    for (int option = 0; option < 4 && name < text.size() && text[name] == '-'; ++option) {
        options = true;
        name = skip_while(text, skip_while(text, name, [](char c) { return !std::string_view(" \t\r\n").contains(c); }),
                          is_blank);
    }
    const size_t name_end = skip_while(text, name, [](char c) { return is_ascii_alphanumeric(c) || c == '_'; });
    if (name_end == name || name_end == text.size() || !is_blank(text[name_end])) return std::nullopt;
    const std::string_view given = text.substr(name, name_end - name);
    // `set` is a word of prose too: a variable's name there is in capitals, or follows an option.
    if (word == "set" && !options && std::ranges::any_of(given, [](char c) { return c >= 'a' && c <= 'z'; }))
        return std::nullopt;
    std::string key = ascii_lower(given);
    if (!is_secret_key(key) && !names_stored_secret(key)) return std::nullopt;
    const size_t value = skip_while(text, name_end, is_blank);
    if (value == text.size() || std::string_view("=\r\n").contains(text[value])) return std::nullopt;
    return hidden_value(text, value);
}

/// A program that reads a password on its standard input, and the option that makes it do so, if one must.
struct StdinPassword {
    std::string_view program;
    std::string_view option;
};

constexpr StdinPassword stdin_passwords[] = {
    {"sudo", "-S"},
    {"sudo", "--stdin"},
    {"chpasswd", ""},
    {"chgpasswd", ""},
    {"passwd", ""},
    {"smbpasswd", "-s"},
    {"htpasswd", "-i"},
    {"cryptsetup", ""},
    {"kinit", ""},
    {"docker", "--password-stdin"},
    {"podman", "--password-stdin"},
    {"nerdctl", "--password-stdin"},
    {"buildah", "--password-stdin"},
    {"skopeo", "--password-stdin"},
    {"helm", "--password-stdin"},
    {"oras", "--password-stdin"},
    {"gpg", "--passphrase-fd"},
    {"openssl", "stdin"},
    {"expect", ""},
    {"mysql_config_editor", ""},
    {"vault", "login"},
    {"ldappasswd", ""},
};

/// Whether the command that starts at `from` and ends before `to` is one of those above, past assignments and the
/// wrappers that run what follows them: `sudo -S` is a wrapper and a reader at once, `echo u:pw | sudo chpasswd` has
/// the reader behind the wrapper.
bool reads_password_on_stdin(std::string_view text, size_t from, size_t to) {
    constexpr std::string_view wrappers[] = {"env", "exec", "command", "time", "nohup", "nice", "doas", "sudo", "run0"};
    // The options of `sudo` and `doas` that take the next word.
    constexpr std::string_view with_argument[] = {"-u", "-g", "-p", "-C", "-D", "-r", "-t", "-U", "-h", "-T", "-n"};
    std::string program;
    bool taking_argument = false;
    for (const std::string_view word : split(text.substr(from, to - from), " ")) {
        const std::string_view bare = trim(word, "\t'\"");
        if (bare.empty()) continue;
        if (std::exchange(taking_argument, false)) continue;
        const bool wrapped = program.empty() || std::ranges::find(wrappers, program) != std::end(wrappers);
        if (wrapped && bare.starts_with('-')) {
            if (program == "sudo" &&
                (bare == "--stdin" || (!bare.starts_with("--") && bare.find('S') != std::string_view::npos)))
                return true;
            taking_argument = std::ranges::find(with_argument, bare) != std::end(with_argument) && program != "env";
            continue;
        }
        if (wrapped && bare.contains('=')) continue;
        if (wrapped) {
            program = ascii_lower(bare.substr(bare.find_last_of('/') + 1));
            if (std::ranges::any_of(stdin_passwords, [&](const StdinPassword& form) {
                    return form.program == program && form.option.empty();
                })) {
                return true;
            }
            continue;
        }
        if (std::ranges::any_of(stdin_passwords, [&](const StdinPassword& form) {
                return form.program == program && !form.option.empty() &&
                       (bare == form.option || bare.starts_with(std::string(form.option) + "="));
            })) {
            return true;
        }
    }
    return false;
}

/// What another writer gives a password reader: the word after its here-string, `cat <<< pw | sudo -S id`, or the
/// first string in the code of an interpreter, `awk 'BEGIN{print "pw"}'`, which stays to show what ran.
std::optional<Finding> written_by_other(std::string_view text, size_t from, size_t to) {
    const std::string_view words = text.substr(from, to - from);
    if (const size_t here = words.find("<<<"); here != npos) {
        const size_t value = skip_while(text, from + here + 3, [](char c) { return c == ' ' || c == '\t'; });
        if (value >= to || text.substr(value).starts_with("[REDACTED")) return std::nullopt;
        return hidden_value(text, value);
    }
    // A string inside quoted code, in the other kind of quote: `'…"pw"…'` or `"…'pw'…"`.
    for (size_t at = from; at < to; ++at) {
        if (!is_quote_at(text, at)) continue;
        const size_t close = closing_quote(text, at, "\r\n");
        if (close >= to) return std::nullopt;
        const char inner = text[at] == '\'' ? '"' : '\'';
        const size_t open = text.substr(at + 1, close - at - 1).find(inner);
        if (open != npos) {
            const size_t literal = at + 1 + open;
            const size_t literal_end = text.substr(literal + 1, close - literal - 1).find(inner);
            if (literal_end == npos || literal_end == 0) return std::nullopt;
            const std::string_view value = text.substr(literal + 1, literal_end);
            if (value.starts_with("[REDACTED") || value.find_first_of("$`") != npos) return std::nullopt;
            return Finding{literal + 1, literal + 1 + literal_end, "[REDACTED]", close + 1};
        }
        at = close;
    }
    return std::nullopt;
}

/// What `echo`, `printf`, `yes` or another writer gives through a pipe to a program that reads a password there, past
/// those that pass it on, `echo pw | tee log | sudo -S id`, or what a here-string gives it, `chpasswd <<< 'u:pw'`.
std::optional<Finding> stdin_password(std::string_view text, size_t start, size_t end) {
    // A command's length, so that a line of nothing but pipes costs no more than its length.
    constexpr size_t longest_look = 256;
    const size_t line_start = [&] {
        size_t at = start;
        while (at > 0 && start - at < longest_look && text[at - 1] != '\n' && text[at - 1] != '\r') --at;
        return at;
    }();
    const size_t line_end = end + first_of(text.substr(end, longest_look), "\r\n", 0);
    if (text.substr(start, end - start) == "<<") {
        // A here-document: its lines, up to the one that ends it, as in `chpasswd <<EOF`.
        size_t command = start;
        while (command > line_start && !std::string_view(";&|(<").contains(text[command - 1])) --command;
        if ((end < text.size() && text[end] == '<') || (start > 0 && text[start - 1] == '<')) return std::nullopt;
        if (!reads_password_on_stdin(text, command, start)) return std::nullopt;
        size_t word = skip_while(text, end, [](char c) { return c == ' ' || c == '\t' || c == '-'; });
        const size_t word_end = first_of(text, " \t\r\n;&|<>", word);
        const std::string delimiter(trim(text.substr(word, word_end - word), "'\""));
        const size_t body = text.find('\n', word_end);
        if (delimiter.empty() || body == npos) return std::nullopt;
        size_t body_end = body + 1;
        while (body_end < text.size()) {
            const size_t next = first_of(text, "\n", body_end);
            if (trim(text.substr(body_end, next - body_end), " \t\r") == delimiter) break;
            body_end = next == text.size() ? next : next + 1;
        }
        const size_t last = body_end > body + 1 && text[body_end - 1] == '\n' ? body_end - 1 : body_end;
        if (last <= body + 1 || text.substr(body + 1).starts_with("[REDACTED")) return std::nullopt;
        return Finding{body + 1, last, "[REDACTED]"};
    }
    if (text.substr(start, end - start) == "<<<") {
        // The reader is the command that the here-string is given to, back to an earlier redirection at most.
        size_t command = start;
        while (command > line_start && !std::string_view(";&|(<").contains(text[command - 1])) --command;
        if (!reads_password_on_stdin(text, command, start)) return std::nullopt;
        const size_t value = skip_while(text, end, [](char c) { return c == ' ' || c == '\t'; });
        if (value >= line_end) return std::nullopt;
        return hidden_value(text, value);
    }
    // A pipe, not `||`.
    if ((start > 0 && text[start - 1] == '|') || (end < text.size() && text[end] == '|')) return std::nullopt;
    // The program that a stretch of a pipe runs, without its folder.
    const auto program_of = [&](size_t from, size_t to) {
        const size_t first = skip_while(text, from, [](char c) { return c == ' ' || c == '\t'; });
        const std::string_view word =
            text.substr(first, skip_while(text, first, [&](char c) { return c != ' ' && c != '\t'; }) - first);
        return trim(word.substr(word.find_last_of('/') + 1).substr(0, to - first), "'\"");
    };
    // What passes its input on as it came, so that the reader or the writer lies further along the pipe.
    constexpr std::string_view pass_on[] = {"tee", "cat", "stdbuf", "buffer", "mbuffer", "pv", "dd"};
    const auto passes_on = [&](std::string_view program) {
        return std::ranges::find(pass_on, program) != std::end(pass_on);
    };
    size_t reader = end;
    for (int hop = 0;; ++hop) {
        size_t reader_end = reader;
        while (reader_end < line_end && !std::string_view(";&|").contains(text[reader_end])) ++reader_end;
        if (reads_password_on_stdin(text, reader, reader_end)) break;
        const bool piped_on = reader_end + 1 < text.size() && text[reader_end] == '|' && text[reader_end + 1] != '|';
        if (hop == 4 || !piped_on || !passes_on(program_of(reader, reader_end))) return std::nullopt;
        reader = reader_end + 1;
    }
    // The writer: the command before the pipe, or in a group or a substitution that opens before it, outside quotes.
    const size_t writer_end = start;
    size_t writer = start;
    while (writer > line_start && !std::string_view(";&|").contains(text[writer - 1])) --writer;
    for (size_t at = writer; at < writer_end; ++at) {
        if (is_quote_at(text, at)) {
            at = closing_quote(text, at, "\r\n");
        } else if (text[at] == '(') {
            writer = at + 1;
        }
    }
    writer = skip_while(text, writer, [](char c) { return c == ' ' || c == '\t'; });
    size_t program_end = skip_while(text, writer, [](char c) { return !std::string_view(" \t").contains(c); });
    // Past a prompt that an echo shows before the command: `user@host:~$ echo pw | sudo -S id`.
    for (int word = 0; word < 4 && program_end < writer_end; ++word) {
        const std::string_view shown = text.substr(writer, program_end - writer);
        if (!shown.ends_with('$') && !shown.ends_with('#') && !shown.ends_with('%') && !shown.ends_with('>')) break;
        writer = skip_while(text, program_end, [](char c) { return c == ' ' || c == '\t'; });
        program_end = skip_while(text, writer, [](char c) { return !std::string_view(" \t").contains(c); });
    }
    const std::string_view program = text.substr(writer, program_end - writer);
    const std::string_view name = program.substr(program.find_last_of('/') + 1);
    if (name != "echo" && name != "printf" && name != "print" && name != "yes") {
        return written_by_other(text, program_end, writer_end);
    }
    size_t value = skip_while(text, program_end, [](char c) { return c == ' ' || c == '\t'; });
    while (value < writer_end && text[value] == '-') {
        value = skip_while(text, skip_while(text, value, [](char c) { return c != ' ' && c != '\t'; }),
                           [](char c) { return c == ' ' || c == '\t'; });
    }
    // `printf '%s\n' pw`: the format is no secret when it takes one.
    if (name == "printf" && value < writer_end) {
        const size_t format_end =
            is_quote_at(text, value) ? closing_quote(text, value, "\r\n") + 1 : first_of(text, " \t", value);
        if (text.substr(value, format_end - value).contains('%')) {
            value = skip_while(text, std::min(format_end, writer_end), [](char c) { return c == ' ' || c == '\t'; });
        }
    }
    size_t value_end = writer_end;
    while (value_end > value && (text[value_end - 1] == ' ' || text[value_end - 1] == '\t')) --value_end;
    if (value_end <= value || text.substr(value).starts_with("[REDACTED") ||
        text.substr(value + 1).starts_with("[REDACTED"))
        return std::nullopt;
    // What is quoted keeps its quotes, so that the command still reads as one.
    const bool quoted = is_quote_at(text, value) && value_end - value >= 2 && text[value_end - 1] == text[value];
    // Code that writes the password is no secret to hide, and shows what ran: `echo "$PW" | sudo -S`.
    const std::string_view written = text.substr(value, value_end - value);
    if (written.find_first_of("$`") != npos && !(quoted && text[value] == '\'')) return std::nullopt;
    if (quoted) return Finding{value + 1, value_end - 1, "[REDACTED]", value_end};
    return Finding{value, value_end, "[REDACTED]"};
}

/// `--password X`, `--db-pass=X`, `--api-key X`, `--user name:X`.
std::optional<Finding> long_option(std::string_view text, size_t start, size_t end) {
    if (start > 0 && !std::string_view(" \t'\"").contains(text[start - 1])) return std::nullopt;
    const size_t name_end =
        skip_while(text, end, [](char c) { return is_ascii_alphanumeric(c) || c == '-' || c == '_'; });
    std::string name = ascii_lower(text.substr(end, name_end - end));
    std::ranges::replace(name, '-', '_');
    if (name_end == text.size() || (text[name_end] != '=' && text[name_end] != ' '))
        return Finding::none_before(name_end);
    const size_t value = skip_while(text, name_end + 1, [](char c) { return c == ' '; });
    if (value == text.size() || std::string_view("\r\n-").contains(text[value])) return Finding::none_before(name_end);
    if (name == "user" || name == "proxy_user") {
        const size_t word_end = first_of(text, " \t\r\n;|&'\"", value);
        const size_t colon = text.substr(value, word_end - value).find(':');
        if (colon == npos || value + colon + 1 == word_end) return Finding::none_before(name_end);
        return Finding{value + colon + 1, word_end, "[REDACTED]"};
    }
    if (!is_secret_key(name)) return Finding::none_before(name_end);
    return hidden_value(text, value);
}

/// How a program takes a secret among its operands, where no option of its own announces it.
enum class Operand {
    named,        ///< after a secret-named operand, as `configure set aws_secret_access_key x` or `password x`
    from,         ///< the operand at `index` after the subcommand, and those after it, as `mc alias set N U K x`
    last,         ///< the last operand, as `htpasswd -b file user x`
    assignments,  ///< the value of every `name=value` operand, whatever its name, as `vault kv put p db=x`
    option,       ///< the value of one of `options`, given after it or after `=`, as `gh secret set N --body x`
    login,        ///< the password of each `user/password@database` operand, as `sqlplus scott/x@orcl`
};

struct OperandSecret {
    std::string_view program;
    std::string_view subcommand;  ///< the operands that must come first, in lower case, as "alias set"
    Operand form;
    size_t index = 0;
    /// For `option`, the options whose value is the secret (a `name=value` value keeps its name); for the others, a
    /// letter of one dash's options that must be given, as `-b` of htpasswd.
    std::string_view options = {};
};

// One table for the programs whose secrets stand among their operands. A secret-named operand is spelt as keys are:
// `aws_secret_access_key`, `user.password`, `//registry.example/:_authToken`, `wifi-sec.psk`, `users.u.token`.
constexpr OperandSecret operand_secrets[] = {
    {"mc", "alias set", Operand::from, 3},
    {"mc", "alias add", Operand::from, 3},
    {"mc", "config host add", Operand::from, 3},
    {"mcli", "alias set", Operand::from, 3},
    {"mcli", "alias add", Operand::from, 3},
    {"aws", "configure set", Operand::named},
    {"aws", "secretsmanager", Operand::option, 0, "--secret-string --secret-binary"},
    {"aws", "ssm", Operand::option, 0, "--value"},
    {"az", "keyvault secret", Operand::option, 0, "--value"},
    {"gh", "secret set", Operand::option, 0, "--body -b"},
    {"kubectl", "create secret", Operand::option, 0, "--from-literal"},
    {"oc", "create secret", Operand::option, 0, "--from-literal"},
    {"kubectl", "config set", Operand::named},
    {"git", "config", Operand::named},
    {"npm", "config set", Operand::named},
    {"pnpm", "config set", Operand::named},
    {"yarn", "config set", Operand::named},
    {"pip", "config set", Operand::named},
    {"pip3", "config set", Operand::named},
    {"poetry", "config", Operand::named},
    {"composer", "config", Operand::named},
    {"rclone", "config", Operand::named},
    {"rclone", "obscure", Operand::from, 0},
    {"nmcli", "", Operand::named},
    {"mysqladmin", "", Operand::named},
    {"redis-cli", "auth", Operand::last},
    {"redis-cli", "config set", Operand::named},
    {"valkey-cli", "auth", Operand::last},
    {"valkey-cli", "config set", Operand::named},
    {"keydb-cli", "auth", Operand::last},
    {"htpasswd", "", Operand::last, 0, "b"},
    {"mosquitto_passwd", "", Operand::last, 0, "b"},
    {"openssl", "passwd", Operand::last},
    {"wpa_passphrase", "", Operand::from, 1},
    {"rabbitmqctl", "add_user", Operand::from, 1},
    {"rabbitmqctl", "change_password", Operand::from, 1},
    {"smbclient", "", Operand::from, 1},
    {"net", "user", Operand::from, 1},
    {"vault", "kv put", Operand::assignments},
    {"vault", "kv patch", Operand::assignments},
    {"vault", "write", Operand::assignments},
    {"fly", "secrets set", Operand::assignments},
    {"flyctl", "secrets set", Operand::assignments},
    {"heroku", "config:set", Operand::assignments},
    {"dokku", "config:set", Operand::assignments},
    {"doppler", "secrets set", Operand::assignments},
    {"railway", "variables set", Operand::assignments},
    {"isql", "", Operand::from, 2},
    {"sqlplus", "", Operand::login},
    {"rman", "", Operand::login},
    {"impdp", "", Operand::login},
    {"expdp", "", Operand::login},
    {"sqlldr", "", Operand::login},
    {"dgmgrl", "", Operand::login},
    {"tkprof", "", Operand::login},
};

std::vector<std::string_view> operand_programs() {
    std::vector<std::string_view> programs;
    for (const OperandSecret& form : operand_secrets) {
        if (std::ranges::find(programs, form.program) == programs.end()) programs.push_back(form.program);
    }
    return programs;
}

/// A word of a command as a shell parts it: quoted stretches belong to it, and it is quoted when it starts so.
struct CommandWord {
    size_t start;
    size_t end;
    std::string_view text;
};

/// The words of the command that starts at `from`, to where a shell ends it: a line break, `;`, `&`, `|`, `)` or a
/// comment, outside quotes. Redirections and their targets are left out. A command's length at most is looked at.
std::vector<CommandWord> command_words(std::string_view text, size_t from) {
    constexpr size_t longest_look = 2048;
    constexpr size_t most_words = 48;
    const size_t limit = std::min(text.size(), from + longest_look);
    std::vector<CommandWord> words;
    bool redirected = false;
    for (size_t at = from; at < limit && words.size() < most_words;) {
        at = skip_while(text.substr(0, limit), at, [](char c) { return c == ' ' || c == '\t'; });
        if (at >= limit || std::string_view("\r\n;&|)#`").contains(text[at])) break;
        const size_t start = at;
        while (at < limit && !std::string_view(" \t\r\n;&|)`").contains(text[at])) {
            at = is_quote_at(text, at) ? std::min(closing_quote(text, at, "\r\n") + 1, limit) : at + 1;
        }
        const std::string_view word = text.substr(start, at - start);
        const std::string_view bare = trim_start(word, "0123456789");
        if (bare.starts_with('<') || bare.starts_with('>')) {
            redirected = trim_start(bare, "<>&") == "";
            continue;
        }
        if (std::exchange(redirected, false)) continue;
        words.push_back({start, at, word});
    }
    return words;
}

/// What an operand says without its quotes, in lower case.
std::string unquoted_lower(std::string_view word) {
    std::string plain;
    for (const char c : word) {
        if (c != '\'' && c != '"') plain.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return plain;
}

/// An option: a word that starts with a dash, or Windows' `/add` and `/domain` (a path has more than one slash).
bool is_option_word(std::string_view word) {
    if (word.size() > 1 && word.starts_with('-')) return true;
    return word.size() > 1 && word.starts_with('/') && !word.substr(1).contains('/') &&
           std::ranges::all_of(word.substr(1), [](char c) { return is_ascii_alphanumeric(c) || c == ':'; });
}

/// Whether an operand names a secret, as a key does: the name ends in a secret word, or a secret word is one of its
/// parts, as in poetry's `pypi-token.pypi`.
bool names_secret_operand(std::string_view word) {
    std::string name = unquoted_lower(word);
    std::ranges::replace_if(name, [](char c) { return std::string_view("-./:").contains(c); }, '_');
    if (is_secret_key(name) || names_stored_secret(name)) return true;
    for (const std::string_view part : split(name, "_")) {
        for (const std::string_view word : {"password", "passwd", "pass", "passphrase", "token", "secret", "psk",
                                            "authtoken", "apikey", "requirepass", "masterauth"}) {
            if (part == word) return true;
        }
    }
    return false;
}

/// The stretch of an operand's value that is hidden: inside its quotes when they close plainly, or the word up to code
/// that it runs, as in `$(…)`. None when it is empty, a marker, a file (`@path`) or the standard input (`-`).
std::optional<std::pair<size_t, size_t>> operand_value(std::string_view text, size_t start, size_t end) {
    if (start >= end) return std::nullopt;
    const bool quoted =
        is_quote_at(text, start) && closes_plainly(text, start) && closing_quote(text, start, "\r\n") + 1 == end;
    const size_t first = quoted ? start + 1 : start;
    const size_t last = before_code(text, first, quoted ? end - 1 : end);
    const std::string_view value = text.substr(first, last - first);
    if (value.empty() || value == "-" || value.starts_with('@') || value.starts_with("[REDACTED")) return std::nullopt;
    return std::pair{first, last};
}

/// The secrets that programs of the table above are given among their operands, as stretches of `text`, in order.
std::vector<std::pair<size_t, size_t>> operand_secret_values(std::string_view text) {
    static const auto& programs = *new Words(Words::exact, operand_programs());
    std::vector<std::pair<size_t, size_t>> values;
    for (size_t position = 0; position < text.size(); ++position) {
        if (!programs.may_start_with(text[position])) continue;
        const auto program = programs.at_start_of(text.substr(position));
        if (!program) continue;
        const size_t after = position + program->size();
        // The program as a word of its own, by its name or its path: `mc`, `/usr/bin/mc`, `sudo mc`, `'mc'`.
        const bool starts = position == 0 || std::string_view(" \t\r\n/'\";&|(`").contains(text[position - 1]);
        if (!starts || after >= text.size() || (text[after] != ' ' && text[after] != '\t')) continue;
        const std::vector<CommandWord> words = command_words(text, after);
        for (const OperandSecret& form : operand_secrets) {
            if (form.program != *program) continue;
            // The operands, past options, and where the subcommand's words lie among them.
            std::vector<size_t> operands;
            for (size_t i = 0; i < words.size(); ++i) {
                if (!is_option_word(words[i].text)) operands.push_back(i);
            }
            const auto leading = split(form.subcommand, " ");
            const size_t count = form.subcommand.empty() ? 0 : leading.size();
            std::optional<size_t> lead;
            for (size_t i = 0; i + count <= operands.size() && !lead; ++i) {
                bool same = true;
                for (size_t k = 0; k < count && same; ++k)
                    same = unquoted_lower(words[operands[i + k]].text) == leading[k];
                if (same) lead = i;
            }
            if (!lead) continue;
            if (form.form != Operand::option && !form.options.empty()) {
                const bool given = std::ranges::any_of(words, [&](const CommandWord& word) {
                    return word.text.size() > 1 && word.text[0] == '-' && word.text[1] != '-' &&
                           word.text.find_first_of(form.options) != npos;
                });
                if (!given) continue;
            }
            const size_t first_operand = *lead + count;
            const size_t first_word = first_operand == 0 ? 0 : operands[first_operand - 1] + 1;
            const auto add = [&](const CommandWord& word, size_t from) {
                if (const auto value = operand_value(text, from, word.end)) values.push_back(*value);
            };
            switch (form.form) {
                case Operand::named:
                    for (size_t i = first_operand; i + 1 < operands.size(); ++i) {
                        if (!names_secret_operand(words[operands[i]].text)) continue;
                        add(words[operands[i + 1]], words[operands[i + 1]].start);
                        ++i;
                    }
                    break;
                case Operand::from:
                    for (size_t i = first_operand + form.index; i < operands.size(); ++i)
                        add(words[operands[i]], words[operands[i]].start);
                    break;
                case Operand::last:
                    if (operands.size() > first_operand) add(words[operands.back()], words[operands.back()].start);
                    break;
                case Operand::assignments:
                    for (size_t i = first_operand; i < operands.size(); ++i) {
                        const CommandWord& word = words[operands[i]];
                        const size_t equals = word.text.find('=');
                        if (equals != npos && equals > 0) add(word, word.start + equals + 1);
                    }
                    break;
                case Operand::login:
                    for (size_t i = first_operand; i < operands.size(); ++i) {
                        const CommandWord& word = words[operands[i]];
                        const std::string_view given = word.text;
                        const size_t slash = given.find('/');
                        // A path, a script (`@x.sql`) and a setting (`directory=x`) hold no login.
                        if (slash == npos || slash == 0 || given.contains('=') ||
                            std::string_view("@.~$'\"").contains(given[0]))
                            continue;
                        const size_t at = given.find('@', slash);
                        const CommandWord password{word.start + slash + 1, at == npos ? word.end : word.start + at, {}};
                        add(password, password.start);
                    }
                    break;
                case Operand::option:
                    for (size_t i = first_word; i < words.size(); ++i) {
                        const std::string_view word = words[i].text;
                        const size_t equals = word.find('=');
                        const std::string_view name = word.substr(0, equals);
                        const auto names = split(form.options, " ");
                        if (!word.starts_with('-') || std::ranges::find(names, name) == names.end()) continue;
                        const size_t value_start = equals == npos ? (i + 1 < words.size() ? words[i + 1].start : npos)
                                                                  : words[i].start + equals + 1;
                        if (value_start == npos) continue;
                        const CommandWord& holder = equals == npos ? words[i + 1] : words[i];
                        // `--from-literal=name=value`: the value, not its name.
                        const std::string_view given = text.substr(value_start, holder.end - value_start);
                        const size_t inner = form.options.contains("literal") ? given.find('=') : npos;
                        add(holder, inner == npos ? value_start : value_start + inner + 1);
                        if (equals == npos) ++i;
                    }
                    break;
            }
        }
        position = after - 1;
    }
    std::ranges::sort(values);
    return values;
}

/// `text` with each of the stretches, which are in order, given way to a marker.
std::string hide_stretches(std::string_view text, const std::vector<std::pair<size_t, size_t>>& stretches) {
    std::string result;
    size_t copied = 0;
    for (const auto& [first, last] : stretches) {
        if (first < copied) continue;
        result.append(text, copied, first - copied).append("[REDACTED_SECRET]");
        copied = last;
    }
    return result.append(text, copied);
}

std::string hide_operand_secrets(std::string_view text) {
    return hide_stretches(text, operand_secret_values(text));
}

/// A quoted password after a word that announces one, in SQL as in prose: `IDENTIFIED BY 'x'`, `PASSWORD 'x'`,
/// `mysql_native_password BY 'x'`.
std::optional<Finding> quoted_password(std::string_view text, size_t start, size_t end) {
    if (!is_word_start(text, start)) return std::nullopt;
    const std::string word = ascii_lower(text.substr(start, end - start));
    // `BY` counts after `IDENTIFIED` on its line, looked for a statement's length back.
    constexpr size_t longest_look = 256;
    if (word == "by") {
        const size_t from = start - std::min(start, longest_look);
        const std::string_view before = text.substr(from, start - from);
        const size_t line = before.find_last_of("\r\n");
        if (!ascii_lower(line == npos ? before : before.substr(line + 1)).contains("identified")) return std::nullopt;
    }
    size_t value = skip_while(text, end, [](char c) { return c == ' ' || c == '\t'; });
    // SQL's function of the same name, `PASSWORD('x')`, as a statement gives the password to it.
    const bool called = word != "by" && value < text.size() && text[value] == '(';
    if (called) value = skip_while(text, value + 1, [](char c) { return c == ' ' || c == '\t'; });
    if ((value == end && !called) || !is_quote_at(text, value) || !closes_plainly(text, value)) return std::nullopt;
    const size_t closing = closing_quote(text, value, "\r\n");
    if (closing == value + 1 || is_marker_at(text, value + 1, "'\"")) return std::nullopt;
    return Finding{value + 1, closing, "[REDACTED]"};
}

/// A directory's hash of a password, `{SSHA}…`, and a plain one kept under the same kind of label.
std::optional<Finding> labelled_hash(std::string_view text, size_t start, size_t end) {
    const size_t hash_end = skip_while(text, end, is_hash_char);
    if (hash_end - end < 4) return Finding::none_before(hash_end);
    return Finding{start, hash_end, "[REDACTED_PASSWORD_HASH]"};
}

/// A database's hash of a password: `*` and forty hex digits.
std::optional<Finding> star_hash(std::string_view text, size_t start, size_t end) {
    constexpr size_t digits = 40;
    if (start > 0 && is_ascii_alphanumeric(text[start - 1])) return std::nullopt;
    const size_t hash_end = skip_while(text, end, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (hash_end - end != digits || (hash_end < text.size() && is_token_char(text[hash_end]))) return std::nullopt;
    return Finding{start, hash_end, "[REDACTED_PASSWORD_HASH]"};
}

/// `scheme://user:password@host` for any scheme: ftp, ldap, amqp, smb and the rest, which one list would miss.
std::optional<Finding> any_url_credentials(std::string_view text, size_t start, size_t end) {
    constexpr size_t longest_scheme = 32;
    size_t scheme = start;
    while (scheme > 0 && start - scheme < longest_scheme &&
           (is_ascii_alphanumeric(text[scheme - 1]) || std::string_view("+.-").contains(text[scheme - 1]))) {
        --scheme;
    }
    if (start - scheme < 2) return std::nullopt;
    return url_credentials(text, scheme, end);
}

/// The lines that clients keep logins in: `.pgpass`'s `host:port:db:user:password`, `.netrc`'s
/// `machine h login u password p`, and the lines of a key whose header is not in the text.
struct LineFinding {
    size_t start;
    size_t end;
    std::string_view marker;
};

bool is_base64_line(std::string_view line) {
    line = trim_start(line, " \t");
    return (line.size() == 64 || line.size() == 70) && std::ranges::all_of(line, [](char c) {
               return is_ascii_alphanumeric(c) || c == '+' || c == '/' || c == '=';
           });
}

// What a form, a type or a test gives where a secret would stand, in lower case: a type, or a word that shows there is
// none. A secret's own name is not among them: `password` is a password that servers are still found with.
constexpr std::string_view stand_in_values[] = {
    "text",    "hidden", "redacted", "masked",   "example",     "dummy", "undefined", "string", "str",
    "boolean", "bool",   "number",   "bigint",   "int",         "any",   "unknown",   "never",  "object",
    "bytes",   "empty",  "required", "optional", "placeholder", "nil",   "void"};
// What a settings line gives after a secret-named keyword where it says there is none, or names a type or a state.
constexpr std::string_view unset_values[] = {
    "none", "null", "nil", "yes", "no", "on", "off", "true", "false", "required", "expired", "changed", "updated",
    "set", "unset", "incorrect", "invalid", "ok", "empty",
    // and the words of a heading or a note that name something about one: `Password reset`, `Token expiry`.
    "reset", "rotation", "expiry", "expiration", "policy", "policies", "management", "manager", "strength", "recovery",
    "change", "length", "generator", "field", "prompt", "hint", "hashing", "storage", "validation", "settings",
    "options", "requirements", "input", "mismatch", "forgotten", "handling", "refresh", "revoked", "file", "files"};

/// A settings line of a secret-named keyword and its value parted by blanks alone, as the files of sshd, openvpn,
/// keepalived, RADIUS servers, caches and proxies give it: `Password x`, `auth_pass x`, `requirepass x`,
/// `secret "two words";`. Nothing but a `;` and a comment may follow the value; a file's path, a type, a reference
/// and what says there is none are no secret.
std::optional<LineFinding> spaced_directive(size_t start, std::string_view line) {
    const auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
    const size_t key = skip_while(line, 0, is_blank);
    const size_t key_end =
        skip_while(line, key, [](char c) { return is_ascii_alphanumeric(c) || c == '_' || c == '-' || c == '.'; });
    if (key_end == key || key_end == line.size() || !is_blank(line[key_end])) return std::nullopt;
    std::string name = ascii_lower(line.substr(key, key_end - key));
    std::ranges::replace_if(name, [](char c) { return c == '-' || c == '.'; }, '_');
    if (!is_secret_key(name) && !names_stored_secret(name)) return std::nullopt;
    // The programs of the same names, whose operands are no secret: `passwd bob`, `pass ls`.
    constexpr std::string_view programs[] = {"passwd", "pass", "gopass", "smbpasswd", "gpasswd"};
    if (std::ranges::find(programs, name) != std::end(programs)) return std::nullopt;
    const size_t value = skip_while(line, key_end, is_blank);
    if (value == line.size() || std::string_view("=:#\r[$%{<*&/~").contains(line[value])) return std::nullopt;
    const bool quoted = is_quote_at(line, value) && closes_plainly(line, value);
    const size_t value_end = quoted ? closing_quote(line, value, "\r\n") + 1 : first_of(line, " \t;\r", value);
    size_t rest = skip_while(line, value_end, is_blank);
    if (rest < line.size() && line[rest] == ';') rest = skip_while(line, rest + 1, is_blank);
    if (rest < line.size() && line[rest] != '#' && line[rest] != '\r' && !line.substr(rest).starts_with("//"))
        return std::nullopt;
    const size_t first = quoted ? value + 1 : value;
    const size_t last = quoted ? value_end - 1 : value_end;
    const std::string_view given = line.substr(first, last - first);
    const std::string lower = ascii_lower(given);
    if (given.empty() || given.starts_with("[REDACTED") || given.starts_with("./") ||
        given.find_first_of("()") != npos || std::ranges::find(unset_values, lower) != std::end(unset_values) ||
        std::ranges::find(stand_in_values, lower) != std::end(stand_in_values)) {
        return std::nullopt;
    }
    return LineFinding{start + first, start + last, "[REDACTED]"};
}

/// The lines of a network device's configuration that give a secret, as its listing of the running configuration
/// gives them: the words that lead, and the word after which the secret stands among those that follow, or right
/// after them when there is none. A level (`level 15`) and an encryption type (`0`, `7`) before it are skipped.
struct DeviceSecret {
    std::string_view lead;
    std::string_view announces = {};
    bool ends = false;  ///< the secret is the line's last word
};
constexpr DeviceSecret device_secrets[] = {
    {"enable password"},
    {"enable secret"},
    {"username", "password"},
    {"username", "secret"},
    {"snmp-server community"},
    {"tacacs-server", "key"},
    {"radius-server", "key"},
    {"key-string"},
    {"pre-shared-key"},
    {"crypto isakmp key"},
    {"wpa-psk ascii"},
    {"wpa-psk hex"},
    {"ip ospf authentication-key"},
    {"ip ospf message-digest-key", "md5"},
    {"neighbor", "password"},
    {"ppp chap password"},
    {"ppp pap sent-username", "password"},
    {"set system root-authentication plain-text-password-value"},
    // under a line's or an interface's heading, with the type that says how it is kept
    {"password 0", {}, true},
    {"password 7", {}, true},
};

std::optional<LineFinding> device_secret(size_t start, std::string_view line) {
    // Most lines start with a word that leads to none: they are let go before they are parted into words.
    const std::string_view bare = trim_start(line, " \t");
    const std::string_view first_word = bare.substr(0, first_of(bare, " \t\r", 0));
    if (std::ranges::none_of(device_secrets, [&](const DeviceSecret& form) {
            return equals_ignore_ascii_case(form.lead.substr(0, form.lead.find(' ')), first_word);
        }))
        return std::nullopt;
    struct Word {
        size_t start;
        std::string_view text;
    };
    std::vector<Word> words;
    constexpr size_t most_words = 24;
    for (size_t at = 0; at < line.size() && words.size() < most_words;) {
        at = skip_while(line, at, [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
        const size_t word_end = first_of(line, " \t\r", at);
        if (word_end > at) words.push_back({at, line.substr(at, word_end - at)});
        at = word_end;
    }
    if (words.empty() || words.size() >= most_words) return std::nullopt;
    for (const DeviceSecret& form : device_secrets) {
        const auto lead = split(form.lead, " ");
        if (words.size() <= lead.size()) continue;
        bool same = true;
        for (size_t i = 0; i < lead.size() && same; ++i) same = ascii_lower(words[i].text) == lead[i];
        if (!same) continue;
        size_t value = lead.size();
        if (!form.announces.empty()) {
            while (value < words.size() && ascii_lower(words[value].text) != form.announces) ++value;
            ++value;
        }
        if (value + 1 < words.size() && ascii_lower(words[value].text) == "level") value += 2;
        if (value + 1 < words.size() && words[value].text.size() == 1 && is_ascii_digit(words[value].text[0])) ++value;
        if (value >= words.size() || words[value].text.starts_with("[REDACTED")) continue;
        if (form.ends && value + 1 != words.size()) continue;
        const std::string_view given = trim(words[value].text, "\"");
        const size_t first = words[value].start + (words[value].text.starts_with('"') ? 1 : 0);
        if (given.empty()) continue;
        return LineFinding{start + first, start + first + given.size(), "[REDACTED]"};
    }
    return std::nullopt;
}

std::optional<LineFinding> login_line(std::string_view text, size_t start, size_t end) {
    const std::string_view line = text.substr(start, end - start);
    const std::string_view bare = trim_start(line, " \t");
    // `.netrc`: the value after `password`, on a line of its own or of a machine's entry.
    const bool alone = bare.starts_with("password ") && split(trim(bare), " ").size() == 2;
    // fetchmail's `poll host user u password p` and its `user` lines are read so too.
    const bool entry = std::ranges::any_of(
        std::initializer_list<std::string_view>{"machine ", "default ", "login ", "poll ", "skip ", "user "},
        [&](std::string_view word) { return bare.starts_with(word); });
    if (entry || alone) {
        for (size_t at = line.find("password "); at != npos; at = line.find("password ", at + 1)) {
            if (at > 0 && line[at - 1] != ' ' && line[at - 1] != '\t') continue;
            const size_t value = line.find_first_not_of(' ', at + 9);
            if (value == npos || line[value] == '=' || line[value] == ':') break;
            const size_t value_end = std::min(line.find_first_of(" \t\r", value), line.size());
            if (line.substr(value).starts_with("[REDACTED")) break;
            return LineFinding{start + value, start + value_end, "[REDACTED]"};
        }
    }
    if (const auto found = spaced_directive(start, line)) return found;
    if (const auto found = device_secret(start, line)) return found;
    // A mail relay's `sasl_passwd`: `[smtp.example]:587 user:password`, the relay in brackets or with its port.
    if (const auto fields = split(trim(trim_end(bare, "\r")), " "); fields.size() == 2 && bare.find('\t') == npos) {
        const std::string_view relay = fields[0];
        const size_t port = relay.rfind(':');
        const bool bracketed = relay.starts_with('[') && relay.contains(']');
        const bool with_port = port != npos && port + 1 < relay.size() && port + 6 >= relay.size() &&
                               std::ranges::all_of(relay.substr(port + 1), is_ascii_digit);
        const std::string_view host = bracketed ? relay.substr(1, relay.find(']') - 1) : relay.substr(0, port);
        const bool host_name = !host.empty() && std::ranges::all_of(host, [](char c) {
            return is_ascii_alphanumeric(c) || c == '.' || c == '-';
        });
        const bool after_host =
            bracketed ? relay.ends_with(']') || (with_port && port == relay.find(']') + 1) : with_port;
        const bool printable = std::ranges::all_of(fields[1], [](char c) { return c > ' ' && c < '\x7f'; });
        const size_t colon = fields[1].find(':');
        if (host_name && after_host && printable && colon != npos && colon > 0 && colon + 1 < fields[1].size() &&
            !fields[1].contains('/') && !fields[1].substr(colon + 1).starts_with("[REDACTED")) {
            const size_t value = static_cast<size_t>(fields[1].data() - text.data()) + colon + 1;
            return LineFinding{value, static_cast<size_t>(fields[1].data() - text.data()) + fields[1].size(),
                               "[REDACTED]"};
        }
    }
    // `.pgpass`: five fields, the second a port, the first four without blanks; a field of an address is no name.
    const auto fields = split(trim_end(line, "\r"), ":");
    if (fields.size() < 5 || fields[0].empty() || fields[4].empty() || fields[4].starts_with("[REDACTED"))
        return std::nullopt;
    const auto is_port = [](std::string_view field) {
        return field == "*" || (!field.empty() && field.size() <= 5 && std::ranges::all_of(field, is_ascii_digit));
    };
    const auto is_name = [](std::string_view field) {
        return field == "*" ||
               std::ranges::any_of(field, [](char c) { return !std::isxdigit(static_cast<unsigned char>(c)); });
    };
    const bool blank = std::ranges::any_of(fields | std::views::take(4),
                                           [](std::string_view field) { return field.find_first_of(" \t") != npos; });
    if (blank || !is_port(fields[1]) || !is_name(fields[2]) || !is_name(fields[3])) return std::nullopt;
    const size_t value = static_cast<size_t>(fields[4].data() - text.data());
    return LineFinding{value, start + trim_end(line, "\r").size(), "[REDACTED]"};
}

bool is_base64_text(std::string_view line) {
    return std::ranges::all_of(line,
                               [](char c) { return is_ascii_alphanumeric(c) || c == '+' || c == '/' || c == '='; });
}

/// Calls `found` with each finding of the line rules, in order, until it returns false.
void scan_lines(std::string_view text, auto found) {
    constexpr std::string_view key_marker = "[REDACTED_PRIVATE_KEY]";
    // Lines of a key's body: full lines of the width that keys are written in, and at most one shorter line last.
    struct Run {
        size_t start;
        std::string_view header;  ///< the line before, past blank lines and armour headers
        size_t full = 0;
        size_t end = 0;
        bool short_seen = false;
    };
    std::optional<Run> run;
    std::string_view previous;
    // A certificate's, a public key's or a signature's body follows its header, and a private key's header was hidden
    // by the rule that reads it: lines after no header, or before a private key's footer, are a key's.
    const auto close_run = [&](std::string_view next, size_t next_end) {
        const Run body = *std::exchange(run, std::nullopt);
        if (next.starts_with("-----END ") && next.contains("PRIVATE KEY"))
            return found(LineFinding{body.start, next_end, key_marker});
        if (body.full >= 2 && !trim(body.header).starts_with("-----BEGIN "))
            return found(LineFinding{body.start, body.end, key_marker});
        return true;
    };
    for (size_t start = 0, end = 0; start < text.size(); start = end + 1) {
        end = std::min(text.find('\n', start), text.size());
        const std::string_view line = trim_end(text.substr(start, end - start), "\r");
        // A key file of PuTTY's form: the lines of its private part follow their count, whatever their width.
        if (trim_start(line, " \t").starts_with("Private-Lines:")) {
            if (run && !close_run(line, start + line.size())) return;
            const size_t body = end + 1;
            size_t body_end = body;
            for (size_t at = body; at < text.size();) {
                const size_t next = std::min(text.find('\n', at), text.size());
                const std::string_view each = trim_end(text.substr(at, next - at), "\r");
                if (trim(each).empty() || !is_base64_text(trim(each)) || trim(each).starts_with("[REDACTED")) break;
                body_end = at + each.size();
                end = next;
                at = next + 1;
            }
            if (body_end > body && !found(LineFinding{body, body_end, key_marker})) return;
            continue;
        }
        if (run && (run->short_seen || !is_base64_line(line))) {
            if (!run->short_seen && !line.empty() && line.size() < 70 && is_base64_text(line)) {
                run->end = start + line.size();
                run->short_seen = true;
                continue;
            }
            if (!close_run(line, start + line.size())) return;
        }
        if (is_base64_line(line)) {
            if (!run) run = Run{start, previous};
            ++run->full;
            run->end = start + line.size();
        } else if (const auto finding = login_line(text, start, end); finding && !found(*finding)) {
            return;
        }
        if (!line.empty() && !line.contains(": ")) previous = line;
    }
    if (run) close_run("", 0);
}

/// A name in code, as a value given to a secret-named member: `passphrase || undefined`, `mcp.authToken }`,
/// `PasswordField,`, `apiKey: string`. A settings file's value stays one: `password: hunter2` and `PASS=x;` are kept.
bool is_code_value(std::string_view text, size_t start, size_t end) {
    size_t before = start;
    while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t')) --before;
    if (before == 0 || text[before - 1] != ':') return false;
    // The whole name, with its member accesses, as far as it goes past what the rule hid.
    const auto is_name_char = [](char c) {
        return is_ascii_alphanumeric(c) || c == '_' || c == '$' || c == '.' || c == '?';
    };
    const size_t name_end = skip_while(text, start, is_name_char);
    if (name_end < end) return false;
    const std::string_view name = text.substr(start, name_end - start);
    if (name.empty() || is_ascii_digit(name.front()) || name.ends_with('.')) return false;
    if (std::ranges::find(type_names, ascii_lower(name)) != std::end(type_names)) return true;
    const size_t next = skip_while(text, name_end, [](char c) { return c == ' ' || c == '\t'; });
    const std::string_view after = text.substr(next, 2);
    if (after == "||" || after == "??" || after == "&&") return true;
    if (after.empty() || !std::string_view(",)};").contains(after.front())) return false;
    // Followed by what ends a member in code, the name must also look like one: a member access, or words joined
    // in camel case.
    const bool member = name.contains('.');
    bool camel = false;
    for (size_t at = 1; at < name.size(); ++at) {
        if (std::isupper(static_cast<unsigned char>(name[at])) &&
            std::islower(static_cast<unsigned char>(name[at - 1])))
            camel = true;
    }
    return member ||
           (camel && std::ranges::all_of(name, [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }));
}

/// Whether what a rule found stands where a secret would without being one: empty, a placeholder (`<your-token>`,
/// `****`, `__CLEAR__`), the secret's own name or a type, a name in code, a label in a language written outside ASCII,
/// the user alone of a URL, or a key's header with nothing after it but the quote that closes a string. Tokens, hashes
/// and keys of a known form are always secrets.
bool is_no_secret(std::string_view text, const Finding& finding) {
    const std::string_view marker = finding.marker;
    const std::string_view found = text.substr(finding.start, finding.end - finding.start);
    if (marker == "[REDACTED_PRIVATE_KEY]") {
        const size_t header_end = found.find("-----", 11);
        if (header_end == npos || header_end + 5 != found.size()) return false;
        const size_t next = skip_while(text, finding.end, [](char c) { return c == ' ' || c == '\t'; });
        return next == text.size() || std::string_view("\"'`").contains(text[next]);
    }
    if (!marker.contains("[REDACTED]") && !marker.contains("[REDACTED_SECRET]")) return false;
    const std::string_view value = trim(found, " \t\"'`");
    if (value.empty()) return true;
    if (value.size() >= 3 && std::string_view("*xX.#-_").contains(value.front()) &&
        std::ranges::all_of(value, [&](char c) { return c == value.front(); })) {
        return true;
    }
    if (value.starts_with('<') && value.ends_with('>')) return true;
    if (value.starts_with("__") && value.ends_with("__")) return true;
    const std::string lower = ascii_lower(value);
    if (lower.starts_with("your_") || lower.starts_with("your-") || lower.starts_with("your ") ||
        lower.ends_with("_here") || std::ranges::find(stand_in_values, lower) != std::end(stand_in_values)) {
        return true;
    }
    // A label: mostly letters of a script other than Latin's.
    const auto outside_ascii =
        std::ranges::count_if(value, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (size_t(outside_ascii) * 2 >= value.size()) return true;
    // `postgres://deploy@db`: a user's name, no password.
    if (finding.end < text.size() && text[finding.end] == '@' && !value.contains(':')) return true;
    const bool quoted = is_quote_at(text, finding.start) || (finding.start > 0 && is_quote_at(text, finding.start - 1));
    return !quoted && is_code_value(text, finding.start, finding.end);
}

// Django's and the usual libraries' hashes, labelled by their algorithm and parted by `$`.
constexpr std::string_view labelled_hash_forms[] = {
    "{SSHA}",         "{SSHA256}",       "{SSHA384}",       "{SSHA512}", "{SHA}",       "{SHA256}",
    "{SHA384}",       "{SHA512}",        "{SMD5}",          "{MD5}",     "{CRYPT}",     "{PBKDF2}",
    "{PBKDF2-SHA1}",  "{PBKDF2-SHA256}", "{PBKDF2-SHA512}", "{ARGON2}",  "{BLF-CRYPT}", "{SHA256-CRYPT}",
    "{SHA512-CRYPT}", "{CLEARTEXT}",     "{PLAIN}",         "{CLEAR}",   "{X-PBKDF2}"};

/// The forms that hold a secret, whatever the road: a file that leaves, a command's output, a line of the audit. The
/// redactor hides each, and a text holds a secret when one of them finds one.
const std::vector<Pass>& secret_forms() {
    static const auto& passes = *new std::vector<Pass>{
        {{Words::exact, {"-----BEGIN "}}, private_key_block},
        {{Words::exact, {"://"}}, any_url_credentials},
        {{Words::exact, token_prefixes()}, access_token, true},
        {{Words::exact, hash_prefixes()}, password_hash, true},
        {{Words::any_case,
          std::vector<std::string_view>(std::begin(labelled_hash_forms), std::end(labelled_hash_forms))},
         labelled_hash},
        {{Words::exact, {"*"}}, star_hash},
        {{Words::exact, {"eyJ"}}, web_token},
        {{Words::any_case, {"authorization"}}, authorization, true},
        {{Words::any_case, {"cookie"}}, cookie_header, true},
        {{Words::exact, {"--"}}, long_option},
        {{Words::exact, short_options()}, short_option},
        {{Words::exact,
          {"-storepass", "-keypass", "-srcstorepass", "-deststorepass", "-srckeypass", "-destkeypass", "-passin",
           "-passout", "-password", "-passwd", "-pass", "-passphrase", "-rpcpassword"}},
         dashed_option},
        {{Words::any_case, {"identified by", "password", "passwd", "by"}}, quoted_password, true},
        {{Words::exact, {"=", ":", ">", ","}}, stored_secret},
        {{Words::any_case, {"key=", "name="}}, named_markup_secret},
        {{Words::any_case, {"env", "setenv", "set", "fastcgi_param"}}, spaced_assignment, true},
        {{Words::exact, {"|", "<<<", "<<"}}, stdin_password},
    };
    return passes;
}

/// The line rules over a whole text.
std::string run_lines(std::string_view text) {
    std::string result;
    size_t copied = 0;
    scan_lines(text, [&](const LineFinding& finding) {
        result.append(text, copied, finding.start - copied).append(finding.marker);
        copied = finding.end;
        return true;
    });
    return result.append(text, copied);
}

bool lines_find_any(std::string_view text) {
    bool any = false;
    scan_lines(text, [&](const LineFinding&) { return !(any = true); });
    return any;
}

/// A cluster's Secret, as a manifest or `kubectl get secret -o yaml|json` gives it: every member of its `data` and
/// `stringData` is a secret, whatever its name. The stretches of their values, in order.
std::vector<std::pair<size_t, size_t>> cluster_secret_values(std::string_view text) {
    std::vector<std::pair<size_t, size_t>> values;
    if (!text.contains("kind: Secret") && !text.contains("\"kind\": \"Secret\"") &&
        !text.contains("\"kind\":\"Secret\"")) {
        return values;
    }
    const auto indent_of = [](std::string_view line) { return line.find_first_not_of(' '); };
    std::optional<size_t> block;       // the indent of `data:` while its members are read
    std::optional<size_t> multi_line;  // the indent of a member whose value follows on the lines below
    for (size_t at = 0; at < text.size();) {
        const size_t end = first_of(text, "\n", at);
        const std::string_view line = trim_end(text.substr(at, end - at), "\r");
        const size_t indent = indent_of(line);
        const size_t next = end == text.size() ? end : end + 1;
        if (indent == npos) {
            at = next;
            continue;
        }
        const std::string_view content = line.substr(indent);
        if (multi_line && indent > *multi_line) {
            values.emplace_back(at + indent, at + line.size());
            at = next;
            continue;
        }
        multi_line.reset();
        if (block && indent <= *block) block.reset();
        if (!block && (content == "data:" || content == "stringData:")) {
            block = indent;
        } else if (block) {
            const size_t colon = content.find(": ");
            const std::string_view value = colon == npos ? "" : trim(content.substr(colon + 2));
            if (value == "|" || value == ">" || value == "|-" || value == ">-") {
                multi_line = indent;
            } else if (!value.empty() && !value.starts_with("[REDACTED")) {
                const size_t first = at + indent + colon + 2 + content.substr(colon + 2).find_first_not_of(' ');
                const bool quoted = is_quote_at(text, first) && value.size() >= 2 && value.back() == value.front();
                values.emplace_back(quoted ? first + 1 : first,
                                    quoted ? first + value.size() - 1 : first + value.size());
            }
        }
        at = next;
    }
    // The same in JSON: the members of `"data": {…}`, each stretch looked at once.
    const auto is_space = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    for (const std::string_view member : {"\"data\":", "\"stringData\":"}) {
        for (size_t at = text.find(member); at != npos; at = text.find(member, at + 1)) {
            const size_t open = skip_while(text, at + member.size(), is_space);
            if (open == text.size() || text[open] != '{') continue;
            const size_t close = text.find('}', open);
            if (close == npos) break;
            const std::string_view body = text.substr(0, close);
            for (size_t colon = body.find(':', open); colon != npos; colon = body.find(':', colon + 1)) {
                const size_t quote = skip_while(body, colon + 1, is_space);
                if (quote >= close || text[quote] != '"') continue;
                const size_t closing = body.find('"', quote + 1);
                if (closing == npos) break;
                if (closing > quote + 1 && !text.substr(quote + 1).starts_with("[REDACTED")) {
                    values.emplace_back(quote + 1, closing);
                }
                colon = closing;
            }
            at = close;
        }
    }
    std::ranges::sort(values);
    return values;
}

/// A secret-named key of YAML whose value follows on the lines below, as a block (`password: |`, `token: >-`) or a
/// plain value on the next line (`password:` and then `  x`): the stretches of those lines, in order. A mapping or a
/// list below the key is read by the other rules, member by member.
std::vector<std::pair<size_t, size_t>> block_secret_values(std::string_view text) {
    std::vector<std::pair<size_t, size_t>> values;
    const auto indent_of = [](std::string_view line) { return line.find_first_not_of(' '); };
    for (size_t at = 0; at < text.size();) {
        const size_t end = first_of(text, "\n", at);
        const std::string_view line = trim_end(text.substr(at, end - at), "\r \t");
        at = end == text.size() ? end : end + 1;
        const size_t colon = line.find(':');
        if (colon == npos || line.empty() || line.back() == ',') continue;
        const std::string_view value = trim(line.substr(colon + 1));
        const bool block =
            !value.empty() && (value[0] == '|' || value[0] == '>') &&
            std::ranges::all_of(value.substr(1), [](char c) { return c == '-' || c == '+' || is_ascii_digit(c); });
        if (!block && !value.empty()) continue;
        const size_t indent = indent_of(line);
        std::string name = ascii_lower(trim(trim_start(trim(line.substr(0, colon)), "- "), "\"'"));
        if (name.empty() || name.size() > 64 || !std::ranges::all_of(name, [](char c) {
                return is_ascii_alphanumeric(c) || c == '_' || c == '-' || c == '.';
            }))
            continue;
        std::ranges::replace_if(name, [](char c) { return c == '-' || c == '.'; }, '_');
        if (!is_secret_key(name) && !names_stored_secret(name)) continue;
        // The lines below that are indented further, past blank ones.
        size_t first = npos;
        size_t last = npos;
        for (size_t below = at; below < text.size();) {
            const size_t below_end = first_of(text, "\n", below);
            const std::string_view each = trim_end(text.substr(below, below_end - below), "\r");
            const size_t each_indent = indent_of(each);
            if (each_indent != npos) {
                if (each_indent <= indent) break;
                const std::string_view content = trim(each);
                if (!block && first == npos &&
                    (content.contains(": ") || content.ends_with(':') || content.starts_with("- ") ||
                     content.starts_with('#') || content.starts_with("[REDACTED")))
                    break;
                if (first == npos) first = below + each_indent;
                last = below + each.size();
            }
            if (below_end == text.size()) break;
            below = below_end + 1;
        }
        if (first != npos) {
            values.emplace_back(first, last);
            at = last;
        }
    }
    return values;
}

std::string hide_block_secrets(std::string_view text) {
    return hide_stretches(text, block_secret_values(text));
}

// The members that name a setting in a list of them, and those that give its value beside the name, in lower case:
// a container's `- name: DB_PASSWORD` and `value: x`, a parameter store's `{"Name": "/db/password", "Value": "x"}`, a
// stack's `{"ParameterKey": "DbPassword", "ParameterValue": "x"}`, a pipeline's `{"key": "API_TOKEN", "value": "x"}`.
constexpr std::string_view naming_members[] = {"name",          "key",      "parameterkey",
                                               "parametername", "variable", "variablename"};
constexpr std::string_view valuing_members[] = {"value", "parametervalue"};

/// A member's name before a `:`, as `name`, `"Name"` or `'key'` give it: where it starts and ends, quotes included.
struct Member {
    std::string name;  ///< in lower case
    size_t start;
    size_t value;  ///< past the `:` and blanks
};

std::optional<Member> member_at(std::string_view text, size_t at) {
    const bool quoted = is_quote_at(text, at);
    size_t end = quoted ? at + 1 : at;
    end = skip_while(text, end, [](char c) { return is_ascii_alphanumeric(c) || c == '_'; });
    const size_t name_start = quoted ? at + 1 : at;
    if (end == name_start || end - name_start > 32) return std::nullopt;
    std::string name = ascii_lower(text.substr(name_start, end - name_start));
    if (quoted) {
        if (end >= text.size() || text[end] != text[at]) return std::nullopt;
        ++end;
    }
    end = skip_while(text, end, [](char c) { return c == ' ' || c == '\t'; });
    if (end >= text.size() || text[end] != ':' || !is_separator(text, end)) return std::nullopt;
    return Member{std::move(name), at, skip_while(text, end + 1, [](char c) { return c == ' ' || c == '\t'; })};
}

/// Where the string that opens at `opening` closes on its line, past the escaped quotes of a double-quoted one; the
/// text's size when it does not.
size_t string_end(std::string_view text, size_t opening) {
    for (size_t at = opening + 1; at < text.size() && text[at] != '\n' && text[at] != '\r'; ++at) {
        if (text[at] == '\\' && text[opening] == '"') {
            ++at;
        } else if (text[at] == text[opening]) {
            return at;
        }
    }
    return text.size();
}

/// The stretch of a scalar given at `value`: inside its quotes, or to the end of the line, or of the flow member.
std::optional<std::pair<size_t, size_t>> scalar_at(std::string_view text, size_t value, bool flow) {
    if (value >= text.size()) return std::nullopt;
    if (is_quote_at(text, value)) {
        const size_t closing = string_end(text, value);
        if (closing >= text.size()) return std::nullopt;
        return std::pair{value + 1, closing};
    }
    size_t end = first_of(text, flow ? ",}\r\n" : "\r\n", value);
    const size_t comment = text.substr(value, end - value).find(" #");
    if (comment != npos) end = value + comment;
    while (end > value && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    return std::pair{value, end};
}

/// Whether a naming member's scalar names a secret, as a key would: `DB_PASSWORD`, `/prod/db/password`, `ApiToken`.
bool names_secret_setting(std::string_view value) {
    std::string name = ascii_lower(value);
    std::ranges::replace_if(name, [](char c) { return std::string_view("-./:").contains(c); }, '_');
    const std::string_view bare = trim(name, "_");
    if (is_secret_key(bare) || names_stored_secret(bare)) return true;
    // `DbPassword`, `ApiToken`: a name in camel case ends in a secret word too.
    return std::ranges::any_of(
        std::initializer_list<std::string_view>{"password", "passwd", "passphrase", "secret", "token", "apikey"},
        [&](std::string_view word) { return bare.ends_with(word); });
}

/// Whether a value given beside such a name is no secret: empty, a reference to one kept elsewhere, a marker.
bool is_given_value(std::string_view text, std::pair<size_t, size_t> stretch) {
    const std::string_view value = text.substr(stretch.first, stretch.second - stretch.first);
    return !value.empty() && !is_reference(value[0]) && value != "~" && !equals_ignore_ascii_case(value, "null");
}

/// The values of settings that a list names by one member and gives by another, as stretches in order. In JSON or a
/// flow mapping the members share the braces; in YAML's block form they stand at one indent within one item.
std::vector<std::pair<size_t, size_t>> named_pair_values(std::string_view text) {
    constexpr size_t longest_object = 1024;
    std::vector<std::pair<size_t, size_t>> values;
    const auto is_member_start = [&](size_t at) {
        size_t before = at;
        while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t')) --before;
        if (before >= 1 && text[before - 1] == '-' &&
            (before == 1 || std::string_view(" \t\n").contains(text[before - 2])))
            --before;
        while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t')) --before;
        return before == 0 || std::string_view("\n\r{,").contains(text[before - 1]);
    };
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c != 'n' && c != 'N' && c != 'k' && c != 'K' && c != 'p' && c != 'P' && c != 'v' && c != 'V') continue;
        const size_t start = at > 0 && is_quote_at(text, at - 1) ? at - 1 : at;
        if (start > 0 && is_key_char(text[start - 1])) continue;
        const auto naming = member_at(text, start);
        if (!naming || std::ranges::find(naming_members, naming->name) == std::end(naming_members) ||
            !is_member_start(start))
            continue;
        size_t before = start;
        while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t')) --before;
        const bool flow =
            is_quote_at(text, start) || (before > 0 && (text[before - 1] == '{' || text[before - 1] == ','));
        const auto named = scalar_at(text, naming->value, flow);
        if (!named || !names_secret_setting(text.substr(named->first, named->second - named->first))) continue;
        // Each member beside the name; false at another of the name's own, which starts another setting.
        const auto add = [&](size_t member) {
            const auto given = member_at(text, member);
            if (given && member != start && given->name == naming->name) return false;
            if (!given || std::ranges::find(valuing_members, given->name) == std::end(valuing_members)) return true;
            const auto value = scalar_at(text, given->value, flow);
            if (value && is_given_value(text, *value)) values.push_back(*value);
            return true;
        };
        if (flow) {
            // The object's members at its own depth, before and after the name.
            size_t open = npos;
            int depth = 0;
            for (size_t back = start; back > 0 && start - back < longest_object; --back) {
                const char b = text[back - 1];
                if (b == '}' || b == ']') ++depth;
                if ((b == '{' || b == '[') && depth-- == 0) {
                    open = back - 1;
                    break;
                }
            }
            if (open == npos || text[open] != '{') continue;
            depth = 0;
            for (size_t member = open + 1; member < text.size() && member - open < 2 * longest_object; ++member) {
                const char m = text[member];
                if (is_quote_at(text, member)) {
                    if (depth == 0 && is_member_start(member) && !add(member)) break;
                    const size_t closing = string_end(text, member);
                    if (closing >= text.size()) break;
                    member = closing;
                    continue;
                }
                if (m == '{' || m == '[') ++depth;
                if ((m == '}' || m == ']') && depth-- == 0) break;
                if (depth == 0 && is_ascii_letter(m) && !is_key_char(text[member - 1]) && is_member_start(member) &&
                    !add(member))
                    break;
            }
        } else {
            // YAML: the item's members that start where the name does, from the line that opens the item to one
            // that starts before it.
            const size_t line_start = text.rfind('\n', start) == npos ? 0 : text.rfind('\n', start) + 1;
            const size_t column = start - line_start;
            struct Line {
                size_t indent;
                size_t member;  ///< past the `- ` of an item
                bool opens;     ///< with `- `
            };
            const auto line_at = [&](size_t line) {
                const size_t first = skip_while(text, line, [](char b) { return b == ' '; });
                const bool opens = text.substr(first, 2) == "- ";
                const size_t member = opens ? skip_while(text, first + 2, [](char b) { return b == ' '; }) : first;
                const bool blank = member >= text.size() || text[member] == '\n' || text[member] == '\r';
                return std::optional<Line>(blank ? std::nullopt
                                                 : std::optional(Line{first - line, member - line, opens}));
            };
            const bool opener = line_at(line_start) && line_at(line_start)->opens;
            for (size_t line = first_of(text, "\n", start); line < text.size() && line - start < longest_object;) {
                ++line;
                const auto each = line_at(line);
                if (each) {
                    if (each->indent < column) break;
                    if (each->indent == column && !each->opens && !add(line + column)) break;
                }
                line = first_of(text, "\n", line);
            }
            for (size_t line = line_start; !opener && line > 0 && start - line < longest_object;) {
                const size_t previous = line >= 2 ? text.rfind('\n', line - 2) : npos;
                line = previous == npos ? 0 : previous + 1;
                const auto each = line_at(line);
                if (!each) continue;
                if (each->member == column && !add(line + column)) break;
                if (each->member == column && each->opens) break;
                if (each->indent < column) break;
            }
        }
    }
    std::ranges::sort(values);
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

std::string hide_named_pair_secrets(std::string_view text) {
    return hide_stretches(text, named_pair_values(text));
}

std::string hide_cluster_secrets(std::string_view text) {
    return hide_stretches(text, cluster_secret_values(text));
}

/// How deep base64 inside base64 is decoded.
constexpr int deepest_copy = 2;

bool holds_form(std::string_view text, int depth);
std::string redact_as_given(std::string_view text);

/// A copy in base64 or hex of a key, a token or a file of passwords, or of an archive or a compressed or encrypted
/// file, which cannot be read through.
bool encodes_secret(std::string_view bytes, int depth) {
    using namespace std::string_view_literals;
    constexpr std::string_view archives[] = {"\x1f\x8b\x08"sv,
                                             "PK\x03\x04"sv,
                                             "7z\xbc\xaf"sv,
                                             "\xfd"
                                             "7zXZ"sv,
                                             "\x28\xb5\x2f\xfd"sv,
                                             "SQLite format 3"sv,
                                             "\xfe\xed\xfe\xed"sv,
                                             "\x78\x01"sv,
                                             "\x78\x5e"sv,
                                             "\x78\x9c"sv,
                                             "\x78\xda"sv,
                                             "Salted__"sv};
    return bytes.contains("PRIVATE KEY") || bytes.contains("openssh-key-v1") || is_binary_private_key(bytes) ||
           std::ranges::any_of(archives, [&](std::string_view start) { return bytes.starts_with(start); }) ||
           holds_form(bytes, depth + 1);
}

std::string hide_encoded_copies(std::string_view text) {
    std::string result;
    size_t copied = 0;
    for (;;) {
        const auto copy =
            find_encoded_copy(text.substr(copied), [](std::string_view bytes) { return encodes_secret(bytes, 0); });
        if (!copy) break;
        result.append(text, copied, copy->start).append("[REDACTED_ENCODED_SECRET]");
        copied += copy->end;
    }
    return result.append(text, copied);
}

bool holds_form(std::string_view text, int depth) {
    if (std::ranges::any_of(secret_forms(), [&](const Pass& pass) { return pass.finds_any(text); }) ||
        lines_find_any(text) || !cluster_secret_values(text).empty() || !operand_secret_values(text).empty() ||
        !block_secret_values(text).empty() || !named_pair_values(text).empty()) {
        return true;
    }
    if (depth < deepest_copy &&
        find_encoded_copy(text, [&](std::string_view bytes) { return encodes_secret(bytes, depth); })) {
        return true;
    }
    // Escapes carry what they stand for.
    if (depth < deepest_copy) {
        if (const auto plain = unescaped_text(text); plain && holds_form(*plain, depth + 1)) return true;
    }
    // A terminal's colours and cursor moves may part a name from its value, as `grep --color` parts a match.
    if (depth < deepest_copy && text.contains('\x1b') && holds_form(strip_terminal_escapes(text, true), depth + 1))
        return true;
    // Text in UTF-16 or UTF-32 holds its ASCII between zero bytes.
    if (depth < deepest_copy && text.contains('\0')) {
        std::string narrow(text);
        std::erase(narrow, '\0');
        return holds_form(narrow, deepest_copy);
    }
    return false;
}

std::string run_passes(std::string text, const std::vector<Pass>& passes) {
    for (const Pass& pass : passes) text = pass.run(text);
    return text;
}

size_t count_markers(std::string_view text) {
    size_t count = 0;
    for (size_t at = 0; (at = text.find("[REDACTED", at)) != npos; ++at) ++count;
    return count;
}

}  // namespace

namespace {

/// An OpenPGP secret key's packet, as an export of secret keys starts with: its tag, its length, and a version and
/// an algorithm that keys have.
bool is_openpgp_secret_key(std::string_view bytes) {
    if (bytes.size() < 8) return false;
    const auto tag = static_cast<unsigned char>(bytes[0]);
    const auto first_length = static_cast<unsigned char>(bytes[1]);
    size_t body = 0;
    if (tag >= 0x94 && tag <= 0x96) {
        body = 1 + (size_t{1} << (tag & 3));
    } else if (tag == 0xc5) {
        body = first_length < 192 ? 2 : first_length < 224 ? 3 : first_length == 255 ? 6 : 0;
    }
    if (body == 0 || body + 6 > bytes.size()) return false;
    constexpr std::string_view algorithms = "\x01\x02\x03\x10\x11\x12\x13\x16\x19\x1a\x1b\x1c";
    const char version = bytes[body];
    return (version == 4 || version == 5 || version == 6) && algorithms.contains(bytes[body + 5]);
}

}  // namespace

bool is_binary_private_key(std::string_view bytes) {
    using namespace std::string_view_literals;
    if (is_openpgp_secret_key(bytes) || bytes.starts_with("\0GITCRYPTKEY"sv)) return true;
    if (bytes.size() < 8 || bytes[0] != '\x30') return false;
    const auto length = static_cast<unsigned char>(bytes[1]);
    const size_t length_bytes = length & 0x80 ? length & 0x7f : 0;
    if (length == 0x80 || length_bytes > 4) return false;
    const std::string_view member = bytes.substr(2 + length_bytes);
    // An encrypted key names its password-based scheme first, of PKCS #5 or of PKCS #12.
    const std::string_view scheme = member.substr(0, 24);
    if (member.starts_with('\x30') && (scheme.contains("\x2a\x86\x48\x86\xf7\x0d\x01\x05"sv) ||
                                       scheme.contains("\x2a\x86\x48\x86\xf7\x0d\x01\x0c\x01"sv))) {
        return true;
    }
    return member.starts_with("\x02\x01\x00"sv) || member.starts_with("\x02\x01\x03"sv) ||
           member.starts_with("\x02\x01\x01\x04"sv);
}

std::string diagnostics_redact(std::string_view text) {
    // Never destroyed: threads may still log while the process exits.
    static const auto& passes = *new std::vector<Pass>{
        {{Words::exact, {"-----BEGIN "}}, private_key_block},
        {{Words::any_case, {"bearer "}}, bearer_token},
        {{Words::any_case, {"socks5h://", "socks5://", "socks4://", "https://", "http://", "ssh://"}}, url_credentials},
        {{Words::any_case,
          {"privatekeypem", "private_key_pem", "passphrase", "authtoken", "auth_token", "password", "secret"}},
         password_field},
    };
    return run_passes(std::string(text), passes);
}

std::string redact_secrets(std::string_view text) {
    std::string redacted = redact_as_given(text);
    // An echo that rubs out and types again parts a secret in the characters sent, not in what the terminal shows.
    // Where what it shows is redacted otherwise, it is given as shown.
    if (edits_its_lines(text)) {
        const std::string shown = rendered_lines(text);
        std::string shown_redacted = redact_as_given(shown);
        if (shown_redacted != shown && shown_redacted != rendered_lines(redacted)) return shown_redacted;
    }
    // A terminal's codes may part a name from its value, as `grep --color` parts a match. Where the text without them
    // is redacted otherwise than the text with them, it is given without them.
    if (!text.contains('\x1b')) return redacted;
    const std::string plain = strip_terminal_escapes(text, true);
    if (!holds_form(plain, 0)) return redacted;
    std::string plain_redacted = redact_as_given(plain);
    return plain_redacted == strip_terminal_escapes(redacted, true) ? redacted : plain_redacted;
}

namespace {

std::string redact_as_given(std::string_view text) {
    // What the shell's own variables and what logs give away goes first, and then every form that a secret takes.
    static const auto& variables = *new std::vector<Pass>{{{Words::exact, {"=", ":"}}, secret_variable}};
    std::string redacted = hide_encoded_copies(
        run_lines(run_passes(run_passes(hide_named_pair_secrets(hide_block_secrets(
                                            hide_cluster_secrets(hide_operand_secrets(diagnostics_redact(text))))),
                                        secret_forms()),
                             variables)));
    // Text in escapes, or in UTF-16 or UTF-32, is given read, or without its zero bytes, once it is found to hold a
    // secret that way: where in the text the escapes hid it is not known. Escaped line breaks, as a quoted error gives
    // them, may join a secret to the line before, whose form then takes it: what the forms find in the text read and
    // the redaction still shows is hidden where it stands.
    if (const auto plain = unescaped_text(text); plain && *plain != text) {
        constexpr size_t most_values = 32;
        for (const std::string& value : secret_values(*plain, most_values)) {
            if (redacted.contains(value)) redacted = replace_all(redacted, value, "[REDACTED_SECRET]");
        }
    }
    if (const auto plain = unescaped_text(redacted); plain && holds_form(*plain, 0)) return redact_secrets(*plain);
    if (redacted.contains('\0')) {
        std::string narrow = redacted;
        std::erase(narrow, '\0');
        if (holds_form(narrow, 0)) return redact_secrets(narrow);
    }
    return redacted;
}

}  // namespace

bool holds_secret_form(std::string_view text) {
    return holds_form(text, 0);
}

std::string mask_known_secrets(std::string_view text, std::span<const std::string_view> secrets) {
    constexpr size_t shortest = 4;
    constexpr size_t shortest_line = 16;
    std::vector<std::string_view> pieces;
    for (const std::string_view secret : secrets) {
        const std::string_view whole = trim(secret);
        if (whole.size() >= shortest) pieces.push_back(whole);
        if (!whole.contains('\n')) continue;
        for (const std::string_view line : split(whole, "\n")) {
            if (trim(line).size() >= shortest_line) pieces.push_back(trim(line));
        }
    }
    // The longest first, so that a secret that holds another is hidden whole.
    std::ranges::sort(pieces, std::ranges::greater(), &std::string_view::size);
    const auto mask = [&](std::string_view given) {
        std::string masked(given);
        for (const std::string_view piece : pieces) masked = replace_all(masked, piece, "[REDACTED_SAVED_SECRET]");
        return masked;
    };
    std::string masked = mask(text);
    // A secret typed again after a key rubbed out is whole only in what the terminal shows.
    if (!pieces.empty() && edits_its_lines(masked)) {
        const std::string shown = rendered_lines(masked);
        std::string shown_masked = mask(shown);
        if (shown_masked != shown) return shown_masked;
    }
    return masked;
}

std::vector<std::string> secret_values(std::string_view text, size_t most) {
    std::vector<std::string> values;
    for (const auto& [first, last] : operand_secret_values(text)) {
        const std::string_view value = text.substr(first, last - first);
        if (values.size() < most && value.size() >= 4 && std::ranges::find(values, value) == values.end())
            values.emplace_back(value);
    }
    for (const Pass& pass : secret_forms()) {
        if (values.size() >= most) break;
        pass.scan(text, [&](const Finding& finding) {
            if (finding.marker.empty() || is_no_secret(text, finding)) return true;
            const std::string_view value = trim(text.substr(finding.start, finding.end - finding.start), " \t\"'`");
            if (value.size() >= 4 && std::ranges::find(values, value) == values.end()) values.emplace_back(value);
            return values.size() < most;
        });
    }
    return values;
}

bool may_continue_secret(std::string_view line) {
    line = trim_end(line, " \t\r\n");
    if (line.ends_with('\\') || line.contains("-----BEGIN ")) return true;
    // A here-document's start: `<<EOF`, `<<-'END'`, `<<~X`.
    for (size_t at = line.find("<<"); at != npos; at = line.find("<<", at + 2)) {
        const std::string_view rest = trim_start(line.substr(at + 2), "-~'\" ");
        if (!rest.empty() && is_ascii_letter(rest[0])) return true;
    }
    // A name that ends its line, with what opens or announces a value: `password:`, `<password>`, `"Name":
    // "/db/pass",`.
    const std::string lower = ascii_lower(trim_end(line, " \t:=|>+-\"',{[(<0123456789"));
    const auto ends_in = [&](std::string_view word) { return lower.ends_with(word); };
    return std::ranges::any_of(secret_key_words, ends_in) || std::ranges::any_of(stored_secret_words, ends_in) ||
           std::ranges::any_of(stored_secret_names, ends_in);
}

RedactedText redact_secrets_counted(std::string_view text) {
    std::string redacted = redact_secrets(text);
    const size_t before = count_markers(text);
    const size_t after = count_markers(redacted);
    return {std::move(redacted), after - std::min(before, after)};
}

}  // namespace tessaron
