/*
 * Reads shell text without running it and cuts it into the pieces that a rating needs.
 * `QuoteScanner` walks the text and gives each byte a role, and the splitting functions act on
 * those roles, so a `;` inside quotes ends no command. Text is split into segments, then a segment
 * into commands of marked words; substitutions come back as inner texts that can be read the same
 * way again. Where shells disagree, the thread's current reading decides. Segments, here-document
 * bodies and substitutions are views into the caller's text, which must outlive them.
 */
#include "safety/shell_syntax.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/text.h"
#include "base/utf8.h"

namespace tessaron {
namespace {

// One per thread, so a scope opened on one thread leaves the others at their own reading. It is a
// bare pointer: the reading handed to a scope has to live as long as the scope.
thread_local const ShellReading* current_reading = &shell_readings[0];

const ShellReading& reading() {
    return *current_reading;
}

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
        // Bodies are passed one call after the newline, so the caller sees that newline first and
        // can end the segment there. In `cat <<E`, `x`, `E`, `ls` on four lines, the byte after
        // the first newline is the `l` of `ls`.
        if (std::exchange(line_ended_, false) && !pending_.empty()) pass_here_documents();
        if (position_ >= text_.size()) return std::nullopt;
        const Role role = role_of(text_[position_]);
        const ShellByte byte{text_[position_], role, position_};
        // Set only after `role_of` has run, which needs the byte before this one. A quoted or
        // removed byte counts as NUL, so in `''#x` the `#` starts no comment.
        previous_bare_ = role == Role::bare ? byte.value : '\0';
        // The newline that ends a comment counts too, because `role_of` has already gone back to
        // the bare state by then.
        line_ended_ = role == Role::bare && byte.value == '\n' && state_ == State::bare;
        ++position_;
        return byte;
    }

    /// Goes on at `position` with the quoting as it stands.
    void skip_to(size_t position) {
        // A `<<` in the skipped text is not noted, since only bytes that pass through `role_of`
        // are looked at. Clearing the previous byte keeps a quote or `#` after the jump from
        // pairing with what stood before it.
        position_ = position;
        previous_bare_ = '\0';
    }

    /// The here-documents passed so far, each with the position of its `<<`.
    const std::vector<std::pair<HereDocument, size_t>>& documents() const { return documents_; }
    /// Where the text goes on after the last of them.
    size_t after_documents() const { return after_documents_; }

private:
    // Dollar quotes differ from single quotes in that a backslash escapes the next byte, so
    // `$'it\'s'` ends at its last quote.
    enum class State { bare, single_quotes, dollar_quotes, double_quotes, comment };

    struct Pending {
        // A string of its own rather than a view, because the quotes inside the word are taken
        // out.
        std::string delimiter;
        bool strip_tabs;
        bool expands;
        size_t operator_position;
    };

    /// Notes the here-document that a `<<` at `position_` opens. Its body starts on the next line.
    void note_here_document() {
        // Only `i` moves ahead here. The scanner still returns the bytes of the delimiter, so they
        // stay part of the command's text.
        size_t i = position_ + 2;
        const bool strip_tabs = i < text_.size() && text_[i] == '-';
        i += strip_tabs ? 1 : 0;
        while (i < text_.size() && (text_[i] == ' ' || text_[i] == '\t')) ++i;
        std::string delimiter;
        bool quoted = false;
        // `quote` holds the quote that is open, or 0. `<<'E F'` gives the delimiter `E F`, and
        // `<<\EOF` gives `EOF`; both set `quoted`, which turns off expansion in the body.
        for (char quote = 0; i < text_.size(); ++i) {
            const char c = text_[i];
            if (quote) {
                if (c == quote) {
                    quote = 0;
                } else if (c == '\\' && quote == '"' && i + 1 < text_.size()) {
                    delimiter += text_[++i];
                } else {
                    delimiter += c;
                }
            } else if (c == '\'' || c == '"') {
                quote = c;
                quoted = true;
            } else if (c == '\\' && i + 1 < text_.size()) {
                quoted = true;
                delimiter += text_[++i];
            } else if (std::string_view(" \t\r\n;&|<>()").contains(c)) {
                break;
            } else {
                delimiter += c;
            }
        }
        // No real line opens more; the lines after the last one noted are then read as commands, which is safe.
        constexpr size_t most_pending = 64;
        // `<<''` is a real delimiter: its body ends at the first empty line. A `<<` with no word
        // at all opens nothing.
        if ((!delimiter.empty() || quoted) && pending_.size() < most_pending) {
            pending_.push_back({std::move(delimiter), strip_tabs, !quoted, position_});
        }
    }

    /// Passes over the bodies of the here-documents that the line just ended opened.
    void pass_here_documents() {
        // The bodies follow one another in the order of their operators, so with `<<A <<B` the
        // lines up to `A` are read first.
        for (Pending& document : std::exchange(pending_, {})) {
            const size_t start = position_;
            // Stays so when no line matches: the body then runs to the end of the text.
            size_t end = text_.size();
            while (position_ < text_.size()) {
                const size_t line_end = std::min(text_.find('\n', position_), text_.size());
                std::string_view line = text_.substr(position_, line_end - position_);
                // The tabs are dropped only for the comparison; the stored body keeps them.
                if (document.strip_tabs) line = trim_start(line, "\t");
                const size_t line_start = position_;
                position_ = std::min(line_end + 1, text_.size());
                if (line == document.delimiter) {
                    end = line_start;
                    break;
                }
            }
            documents_.push_back(
                {{text_.substr(start, std::max(end, start) - start), document.expands}, document.operator_position});
        }
        after_documents_ = position_;
    }

    Role role_of(char c) {
        // The shell removes a backslash together with the newline after it, so that newline is no
        // line end and joins the two lines.
        if (std::exchange(escaped_, false)) return c == '\n' ? Role::quoting : Role::literal;
        // A backslash at the end of a comment does not carry the comment on to the next line.
        const bool backslash_escapes = state_ != State::single_quotes && state_ != State::comment;
        // Inside double quotes a backslash escapes only these; before any other character it stays, as in "\g".
        const bool escapes_next =
            state_ != State::double_quotes ||
            (position_ + 1 < text_.size() && std::string_view("$`\"\\\n").contains(text_[position_ + 1]));
        // A backslash that is the last byte of the text has nothing to escape and is kept as an
        // ordinary character.
        if (c == '\\' && backslash_escapes && escapes_next && position_ + 1 < text_.size()) {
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
        if (c == '\'') {
            // Only a bare `$` right before the quote counts. In `\$'x'` the `$` is literal, so
            // plain single quotes open.
            const bool ansi = previous_bare_ == '$' && reading().ansi_c_quotes;
            return enter(ansi ? State::dollar_quotes : State::single_quotes);
        }
        if (c == '"') return enter(State::double_quotes);
        const std::string_view rest = text_.substr(position_);
        // A here-string opens no document: at the first `<` of `<<<x` the test for `<<<` stops it,
        // and at the second one the previous byte does.
        if (rest.starts_with("<<") && !rest.starts_with("<<<") && previous_bare_ != '<') note_here_document();
        // A `#` inside a word, as in `a#b`, is a plain character.
        if (c == '#' && std::string_view(" \t\n;&|()").contains(previous_bare_)) state_ = State::comment;
        return Role::bare;
    }

    // Serves for opening and closing alike, since the shell removes both quotes.
    Role enter(State state) {
        state_ = state;
        return Role::quoting;
    }

    std::string_view text_;
    size_t position_ = 0;
    State state_ = State::bare;
    bool escaped_ = false;
    // Starts as a newline so that a `#` at the very start of the text opens a comment.
    char previous_bare_ = '\n';
    bool line_ended_ = false;
    std::vector<Pending> pending_;
    std::vector<std::pair<HereDocument, size_t>> documents_;
    size_t after_documents_ = 0;
};

struct Substitution {
    std::string_view inside;
    size_t end;  ///< just past the closing character
};

/// The `close` that ends what an `open` before `from` began, past quotes and nested pairs.
size_t closing_of(std::string_view text, size_t from, char open, char close) {
    // The opener lies before `from`, so one pair is already open. For `$(a (b) c) d` with `from`
    // 2, the depth goes to 2 at the inner `(`, back to 1 after `b` and to 0 at index 9, which is
    // returned.
    size_t depth = 1;
    for (size_t i = from; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '\'') {
            i = std::min(text.find('\'', i + 1), text.size());
        } else if (text[i] == open) {
            ++depth;
        } else if (text[i] == close && --depth == 0) {
            return i;
        }
    }
    // An unclosed pair takes in the rest of the text.
    return text.size();
}

size_t closing_parenthesis(std::string_view text, size_t from) {
    return closing_of(text, from, '(', ')');
}

/// The `}` that ends a `${ ...; }` opened before `from`.
size_t closing_brace(std::string_view text, size_t from) {
    return closing_of(text, from, '{', '}');
}

size_t closing_backquote(std::string_view text, size_t from) {
    // Looks at the byte before `i`, so `from` must be at least 1; callers pass the position just
    // after the opening backquote. A backquote behind a backslash belongs to a nested
    // substitution.
    size_t i = from;
    while (i < text.size() && (text[i] != '`' || text[i - 1] == '\\')) ++i;
    return i;
}

std::optional<Substitution> substitution_at(std::string_view text, const ShellByte& byte) {
    if (!byte.can_expand()) return std::nullopt;
    // `${ cmd; }` and `${| cmd; }` run cmd in the shell itself in ksh93, mksh and newer bash.
    if (const std::string_view rest = text.substr(byte.position);
        byte.value == '$' && rest.size() > 2 && rest[1] == '{' && std::string_view(" \t\n|").contains(rest[2])) {
        // Steps over `${` and the blank or `|` after it. That third byte is what tells this form
        // from `${name}`.
        const size_t start = byte.position + 3;
        const size_t close = closing_brace(text, start);
        return Substitution{text.substr(start, close - start), close + 1};
    }
    const bool backquote = byte.value == '`';
    // `$(` works inside double quotes too, while `<(` and `>(` are plain text there and need a
    // bare byte.
    const bool parenthesis =
        (byte.value == '$' || byte.is_bare("<>")) && text.substr(byte.position + 1).starts_with('(');
    if (!backquote && !parenthesis) return std::nullopt;
    const size_t start = byte.position + (backquote ? 1 : 2);
    const size_t close = backquote ? closing_backquote(text, start) : closing_parenthesis(text, start);
    // `$((1+2))` is taken the same way and gives `(1+2)` as its inside. When nothing closes the
    // substitution, `end` is one past the text, as 5 for `$(ls`; `substr` cuts that down and the
    // scanner simply stops.
    return Substitution{text.substr(start, close - start), close + 1};
}

bool ends_segment(std::string_view text, const ShellByte& byte) {
    const std::string_view before = text.substr(0, byte.position);
    // `>|` writes a file even where the shell is told not to overwrite one.
    if (byte.is_bare("|")) return !before.ends_with('>');
    if (!byte.is_bare("&")) return byte.is_bare("\n\r;");
    // The `&` in `2>&1` belongs to the redirection. `ls &>f` stays whole where both outputs
    // redirect, and otherwise becomes `ls` and `>f`.
    const bool redirects = before.ends_with('<') || before.ends_with('>') ||
                           (reading().both_outputs_redirect && text.substr(byte.position).starts_with("&>"));
    return !redirects;
}

/// `${name}` only gives a value. The other forms can assign one, and have it run.
bool is_plain_parameter(std::string_view after_brace) {
    // The first byte that cannot be in a name must be the closing brace: `${HOME}` passes,
    // `${x:=ls}` stops at the `:`, and an unclosed `${HOME` finds no end.
    const auto end = std::ranges::find_if(after_brace, [](char c) { return !is_ascii_alphanumeric(c) && c != '_'; });
    return end != after_brace.end() && *end == '}';
}

bool is_parameter_start(char c) {
    // The opening brackets stand for `${`, `$[` and `$(`. A `$` before anything outside this set
    // is an ordinary character.
    return is_ascii_alphanumeric(c) || std::string_view("_{[(@*#?$!-").contains(c);
}

/// `$IFS` or `${IFS...}`.
bool names_ifs(std::string_view after_dollar) {
    if (after_dollar.starts_with('{')) after_dollar.remove_prefix(1);
    if (!after_dollar.starts_with("IFS")) return false;
    // The name has to end there: `$IFSX` is another parameter, while `${IFS%?}` and `$IFS/` count.
    return after_dollar.size() == 3 || (!is_ascii_alphanumeric(after_dollar[3]) && after_dollar[3] != '_');
}

/// Tells whether a `{` opens a brace expansion, as in `{a,b}` or `{1..9}`. What it found for one brace serves the
/// next ones up to the same end, so that a text of many braces is read once.
class BraceReader {
public:
    explicit BraceReader(std::string_view text) : text_(text) {}

    bool opens_braces(size_t brace) {
        // The stored answer holds only for braces further on, so calls must come in rising order
        // of position, as a left-to-right scan makes them.
        if (brace >= end_) {
            end_ = std::min(text_.find_first_of("} \t\n", brace + 1), text_.size());
            last_list_ = std::string_view::npos;
            if (end_ < text_.size() && text_[end_] == '}') {
                // Searched from the back, because the last `,` or `..` can serve all braces before
                // it. In `{a,{b}` the comma at 2 lies after the first brace but before the one at
                // 3, so only the first opens a list.
                for (size_t i = end_; i-- > brace + 1;) {
                    if (text_[i] == ',' || (text_[i] == '.' && i + 1 < end_ && text_[i + 1] == '.')) {
                        last_list_ = i;
                        break;
                    }
                }
            }
        }
        return end_ < text_.size() && text_[end_] == '}' && last_list_ != std::string_view::npos && last_list_ > brace;
    }

private:
    std::string_view text_;
    size_t end_ = 0;
    size_t last_list_ = std::string_view::npos;
};

struct AnsiQuoted {
    std::string text;
    size_t end;  ///< just past the closing quote
    bool ambiguous;
};

int digit_value(char c) {
    if (is_ascii_digit(c)) return c - '0';
    const char lower = static_cast<char>(c | 0x20);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

/// Reads up to `most` digits of `base` from `text` at `i`.
std::optional<uint32_t> read_digits(std::string_view text, size_t& i, int base, size_t most) {
    // No caller asks for more than eight hexadecimal digits, which just fill these 32 bits.
    uint32_t value = 0;
    size_t count = 0;
    for (; count < most && i < text.size(); ++count, ++i) {
        const int digit = digit_value(text[i]);
        if (digit < 0 || digit >= base) break;
        value = value * base + digit;
    }
    // With no digit read, `i` has not moved and the caller keeps the escape as plain text.
    if (count == 0) return std::nullopt;
    return value;
}

/// Decodes `$'...'` as bash does; `from` is just after the opening quote.
AnsiQuoted decode_ansi_c(std::string_view text, size_t from) {
    AnsiQuoted quoted{{}, text.size(), false};
    // Reading goes on after a NUL, escapes included, because the closing quote still has to be
    // found and a `\'` on the way is not it.
    bool ended_by_nul = false;
    for (size_t i = from; i < text.size();) {
        const char c = text[i++];
        if (c == '\'') {
            quoted.end = i;
            break;
        }
        if (c != '\\' || i >= text.size()) {
            if (!ended_by_nul) quoted.text += c;
            continue;
        }
        const char e = text[i++];
        std::optional<uint32_t> code;
        switch (e) {
            case 'a': code = 7; break;
            case 'b': code = 8; break;
            case 'e':
            case 'E': code = 27; break;
            case 'f': code = 12; break;
            case 'n': code = 10; break;
            case 'r': code = 13; break;
            case 't': code = 9; break;
            case 'v': code = 11; break;
            case 'x': code = read_digits(text, i, 16, 2); break;
            case 'u': code = read_digits(text, i, 16, 4); break;
            case 'U': code = read_digits(text, i, 16, 8); break;
            case 'c':
                // Keeps the low five bits, so `\cA` turns 0x41 into 1.
                if (i < text.size()) code = static_cast<uint32_t>(text[i++] & 0x1f);
                break;
            case '\'':
                // dash and older shells end the quoting at this quote.
                quoted.ambiguous = true;
                code = '\'';
                break;
            case '\\':
            case '"':
            case '?': code = static_cast<uint8_t>(e); break;
            default:
                if (e >= '0' && e <= '7') {
                    // Steps back so that the first digit is read with the rest: `\101` is 65, the
                    // letter `A`.
                    --i;
                    code = read_digits(text, i, 8, 3);
                }
        }
        if (ended_by_nul) continue;
        // An unknown escape such as `\q` keeps its backslash, and so does `\x` without digits.
        if (!code) {
            quoted.text += '\\';
            quoted.text += e;
        } else if (*code == 0) {
            ended_by_nul = true;  // the shell keeps what stands before it
        } else if (e == 'x' || (e >= '0' && e <= '7')) {
            quoted.text += static_cast<char>(*code & 0xff);
        } else {
            append_char(quoted.text, *code <= 0x10FFFF ? *code : replacement_char);
        }
    }
    // Single bytes need not add up to valid UTF-8, so the word is repaired before it is handed on.
    if (!is_utf8(quoted.text)) quoted.text = utf8_lossy(quoted.text);
    return quoted;
}

/// Whether a `<` or `>` goes on the word so far, as in `2>` or `&>`, rather than starting a word of its own. A
/// descriptor's number or name is short, which keeps this from reading a long word again at each of its characters.
bool continues_redirection(const std::string& word) {
    // `2` and `{fd}` go on into `2>` and `{fd}>`, but the `a` of `a>f` is a word by itself.
    if (word.size() > 64) return false;
    return std::ranges::all_of(word, [](char c) { return is_ascii_digit(c) || c == '&' || c == '<' || c == '>'; }) ||
           (word.starts_with('{') && word.ends_with('}'));
}

}  // namespace

bool readings_differ(std::string_view text) {
    // Searches the raw text without regard to quotes, so `echo '&>'` gives true although the
    // readings agree on it. The two strings match the two flags of `ShellReading`; a further flag
    // needs its own test here.
    return text.contains("&>") || text.contains("$'");
}

// Keeping the previous reading lets scopes nest. They must end in reverse order and on the thread
// that opened them.
ShellReadingScope::ShellReadingScope(const ShellReading& reading) : previous_(current_reading) {
    current_reading = &reading;
}

ShellReadingScope::~ShellReadingScope() {
    current_reading = previous_;
}

std::vector<CommandSegment> split_command_segments(std::string_view text) {
    std::vector<CommandSegment> segments;
    // Has one entry for each segment, in rising order, which the binary search for a document's
    // owner depends on.
    std::vector<size_t> ends;  // where each segment ends in `text`
    size_t start = 0;
    const auto finish_at = [&](size_t end, bool piped, bool background = false) {
        // Blank pieces are dropped but `start` still moves on, so the two `&` of `a && b` both cut
        // and only `a` and `b` remain.
        if (const auto segment = trim(text.substr(start, end - start)); !segment.empty()) {
            segments.push_back({segment, {}, piped, background});
            ends.push_back(end);
        }
        start = end + 1;
    };
    QuoteScanner scanner(text);
    for (size_t documents = 0; const auto byte = scanner.next();) {
        if (scanner.documents().size() != documents) {
            documents = scanner.documents().size();
            start = std::max(start, scanner.after_documents());
        }
        if (!ends_segment(text, *byte)) continue;
        // Only a lone `|` pipes. `a |& b` counts as a pipe as well, and the test on the byte
        // before keeps its `&` from marking a background command.
        const bool pipe = byte->value == '|' && !text.substr(0, byte->position).ends_with('|') &&
                          !text.substr(byte->position + 1).starts_with('|');
        const bool background = byte->value == '&' && !text.substr(0, byte->position).ends_with('&') &&
                                !text.substr(0, byte->position).ends_with('|') &&
                                !text.substr(byte->position + 1).starts_with('&');
        finish_at(byte->position, pipe, background);
    }
    finish_at(text.size(), false);
    // Each here-document belongs to the segment of its `<<`.
    for (const auto& [document, position] : scanner.documents()) {
        // The first segment that ends after the `<<` holds it. In `cat <<E | sort` the operator is
        // at 4 and the first segment ends at 8, so the document goes to `cat`.
        const auto owner = std::ranges::upper_bound(ends, position) - ends.begin();
        if (static_cast<size_t>(owner) < segments.size()) segments[owner].documents.push_back(document);
    }
    return segments;
}

std::vector<ShellCommand> split_shell_words(std::string_view segment) {
    std::vector<ShellCommand> commands(1);
    // Empty and absent differ: `''` is a word of no length, while a run of blanks makes no word.
    std::optional<std::string> word;
    uint8_t mark = 0;
    const auto extend_word = [&](std::string_view bytes) { (word ? *word : word.emplace()) += bytes; };
    // A word and its mark are pushed together, so `words` and `marks` keep the same length and
    // index.
    const auto finish_word = [&] {
        if (!word) return;
        commands.back().words.push_back(*std::exchange(word, std::nullopt));
        commands.back().marks.push_back(std::exchange(mark, 0));
    };
    BraceReader braces(segment);
    for (QuoteScanner scanner(segment); const auto byte = scanner.next();) {
        const std::string_view rest = segment.substr(byte->position);
        if (byte->role == Role::quoting) {
            mark |= quoted;
            // Starts the word even if nothing stands between the quotes. A backslash needs no such
            // step, as the byte after it extends the word.
            if (byte->value == '\'' || byte->value == '"') extend_word("");
        } else if (const auto substitution = substitution_at(segment, *byte)) {
            mark |= expands;
            extend_word(rest.substr(0, substitution->end - byte->position));
            scanner.skip_to(substitution->end);
        } else if (byte->role == Role::bare && rest.starts_with("$'") && reading().ansi_c_quotes) {
            AnsiQuoted ansi = decode_ansi_c(segment, byte->position + 2);
            mark |= quoted | (ansi.ambiguous ? unreadable : 0);
            extend_word(ansi.text);
            // The scanner has seen only the `$`, so its state is still bare when it goes on after
            // the closing quote.
            scanner.skip_to(ansi.end);
        } else if (byte->role == Role::bare && rest.starts_with("$\"")) {
            mark |= quoted;  // a translated string, which is the string itself where no catalogue has it
        } else if (byte->is_bare("()")) {
            finish_word();
            // A new command starts only if this one has words, so `((` adds no empty commands.
            if (!commands.back().words.empty()) commands.emplace_back();
        } else if (const auto next = decode_char(rest); byte->role == Role::bare && is_white_space(next.code)) {
            finish_word();
            // White space can be longer than one byte; without the jump its remaining bytes would
            // start a word.
            if (next.size > 1) scanner.skip_to(byte->position + next.size);
        } else {
            if (byte->is_bare("<>")) {
                // In `echo a>f` this ends `a`, and the `>` starts a word that `f` then joins. In
                // `2>>f` nothing ends, and the result is one word.
                if (word && !continues_redirection(*word)) finish_word();
                if (!word || continues_redirection(*word)) mark |= redirection;
            }
            if (byte->can_expand() && byte->value == '$' && rest.size() > 1 && is_parameter_start(rest[1])) {
                // Inside double quotes `$IFS` still expands but parts no words, so `splits` needs
                // a bare `$`.
                mark |= expands | (byte->role == Role::bare && names_ifs(rest.substr(1)) ? splits : 0);
            }
            if (byte->is_bare("*?[") || (byte->is_bare("{") && braces.opens_braces(byte->position))) mark |= globs;
            extend_word(rest.substr(0, 1));
        }
    }
    finish_word();
    // The `)` of `(ls)` leaves an empty command at the end. Blank text gives no commands at all.
    if (commands.back().words.empty()) commands.pop_back();
    return commands;
}

std::vector<std::string_view> find_substitutions(std::string_view text) {
    std::vector<std::string_view> found;
    for (QuoteScanner scanner(text); const auto byte = scanner.next();) {
        const auto substitution = substitution_at(text, *byte);
        if (!substitution) continue;
        if (!is_blank(substitution->inside)) found.push_back(substitution->inside);
        // Jumping past the end leaves nested ones out: `$(a $(b))` gives `a $(b)`, and a second
        // call on that gives `b`.
        scanner.skip_to(substitution->end);
    }
    return found;
}

std::vector<std::string_view> find_document_substitutions(std::string_view body) {
    std::vector<std::string_view> found;
    // Does not use `QuoteScanner`, for which the apostrophe in `it's $(date)` would hide the
    // substitution.
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\\') {
            // An escaped `$` or backquote is plain text, so `\$(date)` is not found.
            ++i;
            continue;
        }
        const bool backquote = body[i] == '`';
        if (!backquote && !(body[i] == '$' && body.substr(i + 1).starts_with('('))) continue;
        const size_t start = i + (backquote ? 1 : 2);
        const size_t close = backquote ? closing_backquote(body, start) : closing_parenthesis(body, start);
        if (const auto inside = body.substr(start, close - start); !is_blank(inside)) found.push_back(inside);
        i = close;
    }
    return found;
}

bool is_simple_command(std::string_view text) {
    for (QuoteScanner scanner(text); const auto byte = scanner.next();) {
        // Double quotes do not hide a substitution, so `"$(x)"` is refused, while `"a|b"` is only
        // text.
        if (!byte->can_expand()) continue;
        const std::string_view rest = text.substr(byte->position);
        // `<` is absent because reading a file writes nothing; `<(` is still refused through its
        // parenthesis.
        if (byte->is_bare("|&;>(\n\r") || rest.starts_with('`') || rest.starts_with("$(")) return false;
        if (rest.starts_with("$[") || (rest.starts_with("${") && !is_plain_parameter(rest.substr(2)))) return false;
        // Shells disagree on where $'...' ends.
        if (byte->role == Role::bare && (rest.starts_with("<<") || rest.starts_with("$'"))) return false;
    }
    return !is_blank(text);
}

}  // namespace tessaron
