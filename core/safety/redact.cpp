#include "safety/redact.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "base/text.h"
#include "base/utf8.h"

namespace tessaron {
namespace {

constexpr size_t npos = std::string_view::npos;

// The words that make a key secret, alone or at the end of its name after `_`, `-` or `.`, in lower case.
constexpr std::string_view secret_key_words[] = {"password",          "passwd",       "passphrase",  "pgpassword",
                                                 "mysql_pwd",         "secret",       "token",       "secret_key",
                                                 "secret_access_key", "api_key",      "apikey",      "private_key",
                                                 "privatekey",        "authtoken",    "accesstoken", "refreshtoken",
                                                 "apitoken",          "clientsecret", "secretkey"};
// A file that stores one of these asks before it leaves; a name only has to end in one.
constexpr std::string_view stored_secret_words[] = {
    "password",   "passwd",     "passphrase",  "_pwd",           "secret",      "token",       "apikey",
    "api_key",    "privatekey", "private_key", "accesskey",      "access_key",  "credentials", "credential",
    "secret_key", "secretkey",  "master_key",  "encryption_key", "signing_key", "_pass"};
// Short names that stand for a secret only on their own, as `pass` in rclone's files and `auth` in a registry's.
constexpr std::string_view stored_secret_names[] = {"pass", "pw", "pwd", "auth", "_auth", "accountkey"};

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

    bool finds_any(std::string_view text) const {
        bool any = false;
        scan(text, [&](const Finding& finding) { return !(any = !finding.marker.empty()); });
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
    const auto is_space = [](char c) { return c == ' '; };
    const size_t separator = skip_while(text, is_quote_at(text, end) ? end + 1 : end, is_space);
    if (separator == text.size() || (text[separator] != ':' && text[separator] != '=')) return std::nullopt;
    if (text.substr(separator, 2) == "==") return std::nullopt;  // a comparison
    return skip_while(text, separator + 1, is_space);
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

std::optional<Finding> password_field(std::string_view text, size_t start, size_t end) {
    const auto value = assigned_value(text, start, end);
    constexpr std::string_view delimiters = "\t\n\r &,;]}";
    if (!value || is_marker_at(text, *value, delimiters)) return std::nullopt;
    if (!is_quote_at(text, *value) || !closes_plainly(text, *value)) {
        const size_t first = is_quote_at(text, *value) ? *value + 1 : *value;
        // A shell's operators end an unquoted value, as in `password=x|touch F`: what follows ran.
        const size_t end_of_value = first_of(text, "\t\n\r &,;]}\"'|)<>", first);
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

/// The name of the key that a separator at `separator` follows, as in `DB_PASSWORD=`, `"client_secret": ` or
/// `token = `, in lower case, and where it begins.
struct KeyName {
    std::string name;
    size_t start;
};

std::optional<KeyName> key_before(std::string_view text, size_t separator) {
    size_t end = separator;
    while (end > 0 && text[end - 1] == ' ') --end;
    if (end > 0 && is_quote_at(text, end - 1)) --end;
    const auto is_name_char = [](char c) { return is_ascii_alphanumeric(c) || c == '_' || c == '-' || c == '.'; };
    size_t start = end;
    while (start > 0 && end - start < 64 && is_name_char(text[start - 1])) --start;
    if (start == end || (start > 0 && is_name_char(text[start - 1]))) return std::nullopt;
    // `api-key` and `api.key` are spelt as `api_key` is.
    std::string name = ascii_lower(text.substr(start, end - start));
    std::ranges::replace_if(name, [](char c) { return c == '-' || c == '.'; }, '_');
    return KeyName{std::move(name), start};
}

/// `==`, `::` and `://` separate nothing from a value.
bool is_separator(std::string_view text, size_t position) {
    const std::string_view next = text.substr(position + 1, 1);
    return text[position] == '=' ? next != "=" && next != "~" : next != ":" && next != "/";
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

std::optional<Finding> secret_variable(std::string_view text, size_t separator, size_t) {
    if (!is_separator(text, separator)) return std::nullopt;
    const auto key = key_before(text, separator);
    if (!key || !is_secret_key(key->name)) return std::nullopt;
    const size_t value = skip_while(text, separator + 1, [](char c) { return c == ' '; });
    // What an earlier pass hid stays as it hid it.
    if (text.substr(is_quote_at(text, value) ? value + 1 : value).starts_with("[REDACTED")) return std::nullopt;
    // A quote that is not closed plainly on its line hides no more than an unquoted value: what follows may be a
    // command that ran, or output that somebody waits for.
    const bool quoted = is_quote_at(text, value) && closes_plainly(text, value);
    const size_t first = is_quote_at(text, value) ? value + 1 : value;
    const size_t closing = quoted ? closing_quote(text, value, "\r\n") : first_of(text, "\t\n\f\r \"'),;}&|<>", first);
    const size_t last = before_code(text, first, closing);
    if (first == last) return std::nullopt;
    if (quoted && last == closing)
        return Finding{first, rest_of_word(text, closing + 1), fmt::format("[REDACTED_SECRET]{}", text[value])};
    return Finding{first, last, "[REDACTED_SECRET]"};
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
    size_t before = key;
    if (before > 0 && is_quote_at(text, before - 1)) --before;
    before = skip_blanks(before);
    if (before >= 7 && text.substr(before - 7, 7) == "export ") before = skip_blanks(before - 7);
    if (before >= 2 && text.substr(before - 2, 2) == "- ") before -= 2;
    // `${TOKEN:-x}` is a shell's expansion, not a member of an object.
    if (before >= 2 && text.substr(before - 2, 2) == "${") return false;
    if (before == 0 || std::string_view("\n\r{,;&?(").contains(text[before - 1])) return true;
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

/// A secret-named key given a value in a file that keeps settings. Any name that ends in a secret word counts, as
/// `PrivateKey` and `_authToken` do, for the file then only needs a look before it leaves.
std::optional<Finding> stored_secret(std::string_view text, size_t separator, size_t) {
    if (!is_separator(text, separator)) return std::nullopt;
    const auto key = key_before(text, separator);
    if (!key) return std::nullopt;
    // Markup names a value by its element, `<password>x</password>`, and code by a quoted name and a comma, as in
    // `define('DB_PASSWORD', 'x')`; a comma after a bare word is prose or a table.
    if (text[separator] == '>' && (key->start == 0 || text[key->start - 1] != '<')) return std::nullopt;
    if (text[separator] == ',') {
        const size_t end = text.find_last_not_of(' ', separator - 1);
        const size_t value = text.find_first_not_of(' ', separator + 1);
        if (end == npos || !is_quote_at(text, end) || value == npos || !is_quote_at(text, value)) return std::nullopt;
    }
    const bool secret =
        std::ranges::find(stored_secret_names, key->name) != std::end(stored_secret_names) ||
        std::ranges::any_of(stored_secret_words, [&](std::string_view word) { return key->name.ends_with(word); });
    if (!secret || !starts_an_entry(text, key->start)) return std::nullopt;
    size_t value = skip_while(text, separator + 1, [](char c) { return c == ' ' || c == '\t'; });
    const bool quoted = is_quote_at(text, value);
    if (quoted) ++value;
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
    return Finding{value, value, "!"};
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
    static const auto& passes = *new std::vector<Pass>{
        {{Words::any_case,
          {"postgresql://", "postgres://", "mysql://", "mongodb+srv://", "mongodb://", "rediss://", "redis://"}},
         url_credentials},
        {{Words::exact, token_prefixes()}, access_token, true},
        {{Words::exact, hash_prefixes()}, password_hash, true},
        {{Words::exact, {"=", ":"}}, secret_variable},
        {{Words::exact, {"eyJ"}}, web_token},
    };
    return run_passes(diagnostics_redact(text), passes);
}

bool holds_secret_form(std::string_view text) {
    static const auto& passes = *new std::vector<Pass>{
        {{Words::exact, {"-----BEGIN "}}, private_key_block},
        {{Words::any_case,
          {"socks5h://", "socks5://", "socks4://", "https://", "http://", "ssh://", "ftp://", "postgresql://",
           "postgres://", "mysql://", "mongodb+srv://", "mongodb://", "rediss://", "redis://", "amqp://", "amqps://"}},
         url_credentials},
        {{Words::exact, token_prefixes()}, access_token, true},
        {{Words::exact, hash_prefixes()}, password_hash, true},
        {{Words::exact, {"eyJ"}}, web_token},
        {{Words::exact, {"=", ":", ">", ","}}, stored_secret},
    };
    return std::ranges::any_of(passes, [&](const Pass& pass) { return pass.finds_any(text); });
}

RedactedText redact_secrets_counted(std::string_view text) {
    std::string redacted = redact_secrets(text);
    const size_t before = count_markers(text);
    const size_t after = count_markers(redacted);
    return {std::move(redacted), after - std::min(before, after)};
}

}  // namespace tessaron
