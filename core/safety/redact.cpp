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

    Words(Case letters, std::vector<std::string_view> words) : letters_(letters), words_(std::move(words)) {
        for (const std::string_view word : words_) {
            first_bytes_.set(static_cast<unsigned char>(word.front()));
            if (letters == any_case) first_bytes_.set(static_cast<unsigned char>(ascii_upper(word).front()));
        }
    }

    bool may_start_with(char byte) const { return first_bytes_[static_cast<unsigned char>(byte)]; }

    std::optional<std::string_view> at_start_of(std::string_view text) const {
        for (const std::string_view word : words_) {
            if (text.size() < word.size() || (text[1] | 0x20) != (word[1] | 0x20)) continue;  // most end here
            const std::string_view start = text.substr(0, word.size());
            if (letters_ == exact ? start == word : equals_ignore_ascii_case(start, word)) return word;
        }
        return std::nullopt;
    }

private:
    Case letters_;
    std::vector<std::string_view> words_;
    std::bitset<256> first_bytes_;
};

/// Looks at the text around a word, which lies from `start` to `end`.
using Rule = std::optional<Finding> (*)(std::string_view text, size_t start, size_t end);

struct Pass {
    Words words;
    Rule rule;

    std::string run(std::string_view text) const {
        std::string result;
        result.reserve(text.size());
        size_t copied = 0;
        for (size_t position = 0; position < text.size();) {
            const auto word =
                words.may_start_with(text[position]) ? words.at_start_of(text.substr(position)) : std::nullopt;
            const auto found = word ? rule(text, position, position + word->size()) : std::nullopt;
            if (!found) {
                ++position;
                continue;
            }
            result.append(text, copied, found->start - copied).append(found->marker);
            copied = found->end;
            position = found->resume;
        }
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
    return skip_while(text, separator + 1, is_space);
}

/// The quote that closes the one at `opening`, or else the first of `breaks`, or else the end of the text.
size_t closing_quote(std::string_view text, size_t opening, std::string_view breaks) {
    size_t position = opening + 1;
    while (position < text.size() && text[position] != text[opening] && !breaks.contains(text[position])) {
        position += text[position] == '\\' ? 2 : 1;
    }
    return std::min(position, text.size());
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
        const size_t end_of_value = first_of(text, "\t\n\r &,;]}\"'", first);
        const size_t last = before_code(text, first, end_of_value);
        if (last == first && last < end_of_value) return std::nullopt;  // all of it is code
        return Finding{first, last, "[REDACTED]"};
    }
    const size_t closing = closing_quote(text, *value, "");
    const size_t code = before_code(text, *value + 1, closing);
    if (code < closing)
        return code == *value + 1 ? std::nullopt : std::optional(Finding{*value + 1, code, "[REDACTED]"});
    const size_t after = std::min(closing + 1, text.size());
    return Finding{*value, after, fmt::format("{0}[REDACTED]{0}", text[*value])};
}

std::optional<Finding> secret_variable(std::string_view text, size_t start, size_t end) {
    const auto value = assigned_value(text, start, end);
    if (!value) return std::nullopt;
    // A quote that is not closed plainly on its line hides no more than an unquoted value: what follows may be a
    // command that ran, or output that somebody waits for.
    const bool quoted = is_quote_at(text, *value) && closes_plainly(text, *value);
    const size_t first = is_quote_at(text, *value) ? *value + 1 : *value;
    const size_t last = before_code(
        text, first, quoted ? closing_quote(text, *value, "\r\n") : first_of(text, "\t\n\f\r \"'),;}", first));
    if (first == last) return std::nullopt;
    return Finding{first, last, "[REDACTED_SECRET]"};
}

struct TokenForm {
    std::string_view prefix;
    size_t least_length;  ///< after the prefix
    std::string_view marker;
};

constexpr std::array token_forms{
    TokenForm{"AKIA", 16, "[REDACTED_AWS_KEY]"},         TokenForm{"ASIA", 16, "[REDACTED_AWS_KEY]"},
    TokenForm{"LTAI", 12, "[REDACTED_ALIYUN_KEY]"},      TokenForm{"ghp_", 20, "[REDACTED_GH_TOKEN]"},
    TokenForm{"github_pat_", 20, "[REDACTED_GH_TOKEN]"}, TokenForm{"sk-", 20, "[REDACTED_API_KEY]"},
};

std::vector<std::string_view> token_prefixes() {
    std::vector<std::string_view> prefixes;
    for (const TokenForm& form : token_forms) prefixes.push_back(form.prefix);
    return prefixes;
}

std::optional<Finding> access_token(std::string_view text, size_t start, size_t body) {
    if (!is_word_start(text, start)) return std::nullopt;
    const TokenForm& form = *std::ranges::find(token_forms, text.substr(start, body - start), &TokenForm::prefix);
    const size_t end = skip_while(text, body, is_token_char);
    if (end - body < form.least_length) return std::nullopt;
    return Finding{start, end, std::string(form.marker)};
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
        {{Words::exact, token_prefixes()}, access_token},
        {{Words::any_case,
          {"aws_secret_access_key", "access_key_secret", "secret_access_key", "api_secret", "secret_key", "db_password",
           "pgpassword", "mysql_pwd"}},
         secret_variable},
        {{Words::exact, {"eyJ"}}, web_token},
    };
    return run_passes(diagnostics_redact(text), passes);
}

RedactedText redact_secrets_counted(std::string_view text) {
    std::string redacted = redact_secrets(text);
    const size_t before = count_markers(text);
    const size_t after = count_markers(redacted);
    return {std::move(redacted), after - std::min(before, after)};
}

}  // namespace tessaron
