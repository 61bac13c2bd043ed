#include "safety/shell_syntax.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/text.h"
#include "base/utf8.h"

namespace tessaron {
namespace {

enum class Role {
    bare,       ///< outside any quotes
    expanding,  ///< inside double quotes
    literal,    ///< inside single quotes, or after a backslash
    quoting,    ///< a quote or backslash that the shell removes
};

struct ShellByte {
    char value;
    Role role;
    size_t position;

    bool is_bare(std::string_view any_of) const { return role == Role::bare && any_of.contains(value); }
    bool can_expand() const { return role == Role::bare || role == Role::expanding; }
};

/// Walks a text and says how each byte is quoted.
class QuoteScanner {
public:
    explicit QuoteScanner(std::string_view text) : text_(text) {}

    std::optional<ShellByte> next() {
        if (position_ >= text_.size()) return std::nullopt;
        const Role role = role_of(text_[position_]);
        const ShellByte byte{text_[position_], role, position_};
        previous_bare_ = role == Role::bare ? byte.value : '\0';
        ++position_;
        return byte;
    }

    /// Goes on at `position` with the quoting as it stands.
    void skip_to(size_t position) {
        position_ = position;
        previous_bare_ = '\0';
    }

private:
    enum class State { bare, single_quotes, dollar_quotes, double_quotes, comment };

    Role role_of(char c) {
        if (std::exchange(escaped_, false)) return c == '\n' ? Role::quoting : Role::literal;
        const bool backslash_escapes = state_ != State::single_quotes && state_ != State::comment;
        if (c == '\\' && backslash_escapes && position_ + 1 < text_.size()) {
            escaped_ = true;
            return Role::quoting;
        }
        switch (state_) {
            case State::single_quotes:
            case State::dollar_quotes: return c == '\'' ? enter(State::bare) : Role::literal;
            case State::double_quotes: return c == '"' ? enter(State::bare) : Role::expanding;
            // The text of a comment is rated like any other, but its apostrophe must not hide the lines after it.
            case State::comment:
                if (c == '\n') state_ = State::bare;
                return Role::bare;
            case State::bare: break;
        }
        if (c == '\'') return enter(previous_bare_ == '$' ? State::dollar_quotes : State::single_quotes);
        if (c == '"') return enter(State::double_quotes);
        if (c == '#' && std::string_view(" \t\n;&|()").contains(previous_bare_)) state_ = State::comment;
        return Role::bare;
    }

    Role enter(State state) {
        state_ = state;
        return Role::quoting;
    }

    std::string_view text_;
    size_t position_ = 0;
    State state_ = State::bare;
    bool escaped_ = false;
    char previous_bare_ = '\n';
};

struct Substitution {
    std::string_view inside;
    size_t end;  ///< just past the closing character
};

size_t closing_parenthesis(std::string_view text, size_t from) {
    size_t depth = 1;
    for (size_t i = from; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '\'') {
            i = std::min(text.find('\'', i + 1), text.size());
        } else if (text[i] == '(') {
            ++depth;
        } else if (text[i] == ')' && --depth == 0) {
            return i;
        }
    }
    return text.size();
}

size_t closing_backquote(std::string_view text, size_t from) {
    size_t i = from;
    while (i < text.size() && (text[i] != '`' || text[i - 1] == '\\')) ++i;
    return i;
}

std::optional<Substitution> substitution_at(std::string_view text, const ShellByte& byte) {
    if (!byte.can_expand()) return std::nullopt;
    const bool backquote = byte.value == '`';
    const bool parenthesis =
        (byte.value == '$' || byte.is_bare("<>")) && text.substr(byte.position + 1).starts_with('(');
    if (!backquote && !parenthesis) return std::nullopt;
    const size_t start = byte.position + (backquote ? 1 : 2);
    const size_t close = backquote ? closing_backquote(text, start) : closing_parenthesis(text, start);
    return Substitution{text.substr(start, close - start), close + 1};
}

bool ends_segment(std::string_view text, const ShellByte& byte) {
    if (!byte.is_bare("&")) return byte.is_bare("\n\r;|");
    const std::string_view before = text.substr(0, byte.position);
    const bool redirects =
        before.ends_with('<') || before.ends_with('>') || text.substr(byte.position).starts_with("&>");
    return !redirects;
}

/// `${name}` only gives a value. The other forms can assign one, and have it run.
bool is_plain_parameter(std::string_view after_brace) {
    const auto end = std::ranges::find_if(after_brace, [](char c) { return !is_ascii_alphanumeric(c) && c != '_'; });
    return end != after_brace.end() && *end == '}';
}

}  // namespace

std::vector<std::string_view> split_command_segments(std::string_view text) {
    std::vector<std::string_view> segments;
    size_t start = 0;
    const auto finish_at = [&](size_t end) {
        if (const auto segment = trim(text.substr(start, end - start)); !segment.empty()) segments.push_back(segment);
        start = end + 1;
    };
    for (QuoteScanner scanner(text); const auto byte = scanner.next();) {
        if (ends_segment(text, *byte)) finish_at(byte->position);
    }
    finish_at(text.size());
    return segments;
}

std::vector<ShellWords> split_shell_words(std::string_view segment) {
    std::vector<ShellWords> commands(1);
    std::optional<std::string> word;
    const auto extend_word = [&](std::string_view bytes) { (word ? *word : word.emplace()) += bytes; };
    const auto finish_word = [&] {
        if (word) commands.back().push_back(*std::exchange(word, std::nullopt));
    };
    for (QuoteScanner scanner(segment); const auto byte = scanner.next();) {
        const std::string_view rest = segment.substr(byte->position);
        if (byte->role == Role::quoting) {
            if (byte->value == '\'' || byte->value == '"') extend_word("");
        } else if (const auto substitution = substitution_at(segment, *byte)) {
            extend_word(rest.substr(0, substitution->end - byte->position));
            scanner.skip_to(substitution->end);
        } else if (byte->is_bare("()")) {
            finish_word();
            if (!commands.back().empty()) commands.emplace_back();
        } else if (const auto next = decode_char(rest); byte->role == Role::bare && is_white_space(next.code)) {
            finish_word();
            if (next.size > 1) scanner.skip_to(byte->position + next.size);
        } else {
            extend_word(rest.substr(0, 1));
        }
    }
    finish_word();
    if (commands.back().empty()) commands.pop_back();
    return commands;
}

std::vector<std::string_view> find_substitutions(std::string_view text) {
    std::vector<std::string_view> found;
    for (QuoteScanner scanner(text); const auto byte = scanner.next();) {
        const auto substitution = substitution_at(text, *byte);
        if (!substitution) continue;
        if (!is_blank(substitution->inside)) found.push_back(substitution->inside);
        scanner.skip_to(substitution->end);
    }
    return found;
}

bool is_simple_command(std::string_view text) {
    for (QuoteScanner scanner(text); const auto byte = scanner.next();) {
        if (!byte->can_expand()) continue;
        const std::string_view rest = text.substr(byte->position);
        if (byte->is_bare("|&;>(\n\r") || rest.starts_with('`') || rest.starts_with("$(")) return false;
        if (rest.starts_with("$[") || (rest.starts_with("${") && !is_plain_parameter(rest.substr(2)))) return false;
        // Shells disagree on where $'...' ends.
        if (byte->role == Role::bare && (rest.starts_with("<<") || rest.starts_with("$'"))) return false;
    }
    return !is_blank(text);
}

}  // namespace tessaron
