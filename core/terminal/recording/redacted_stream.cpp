#include "terminal/recording/redacted_stream.h"

#include <algorithm>
#include <optional>

#include "base/text.h"
#include "base/utf8.h"
#include "safety/redact.h"

namespace tessaron {
namespace {

/// A line longer than this is written as it is, redacted, rather than held for its end.
constexpr size_t longest_held_line = 8 << 10;
/// A key's block longer than this is no key: what is held is written, redacted.
constexpr size_t longest_held_block = 64 << 10;

bool is_body_line(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line.size() >= 16 && line.size() <= 80 && std::ranges::all_of(line, [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                      c == '/' || c == '=';
           });
}

/// Where the whole lines of `text`, which ends after a line break, stop being safe to redact alone: at a private
/// key's header whose footer has not come, or at the lines of a key's body that may go on.
size_t safe_end(std::string_view text) {
    const size_t header = text.rfind("-----BEGIN ");
    if (header != std::string_view::npos) {
        const size_t line_end = text.find('\n', header);
        const std::string_view line = text.substr(header, line_end - header);
        if (line.contains("PRIVATE KEY") && !text.substr(header).contains("-----END ")) {
            return text.rfind('\n', header) == std::string_view::npos ? 0 : text.rfind('\n', header) + 1;
        }
    }
    // PuTTY's form counts the private lines after a line of their own, which is held with those that may follow it.
    const size_t count = text.rfind("Private-Lines:");
    if (count != std::string_view::npos && (count == 0 || text[count - 1] == '\n')) {
        bool open = true;
        for (size_t at = text.find('\n', count); at != std::string_view::npos && at + 1 < text.size();) {
            const size_t next = text.find('\n', at + 1);
            if (!is_body_line(text.substr(at + 1, next - at - 1))) {
                open = false;
                break;
            }
            at = next;
        }
        if (open) return count;
    }
    size_t end = text.size();
    while (end > 0) {
        const size_t start = end >= 2 ? text.rfind('\n', end - 2) : std::string_view::npos;
        const size_t line_start = start == std::string_view::npos ? 0 : start + 1;
        if (!is_body_line(text.substr(line_start, end - 1 - line_start))) break;
        end = line_start;
    }
    // A line that may give its secret on the next, as `password: |` or `- name: DB_PASSWORD` do, waits for it, with
    // the lines before it that may too.
    while (end > 0) {
        const size_t start = end >= 2 ? text.rfind('\n', end - 2) : std::string_view::npos;
        const size_t line_start = start == std::string_view::npos ? 0 : start + 1;
        if (!may_continue_secret(text.substr(line_start, end - line_start))) break;
        end = line_start;
    }
    return end;
}

}  // namespace

std::string RedactedOutput::feed(std::string_view text) {
    held_ += text;
    const size_t last_break = held_.rfind('\n');
    if (last_break == std::string::npos) return held_.size() > longest_held_line ? finish() : "";
    size_t end = safe_end(std::string_view(held_).substr(0, last_break + 1));
    if (end == 0 && held_.size() > longest_held_block) end = last_break + 1;
    if (end == 0) return "";
    std::string written = redact_known(known_, std::string_view(held_).substr(0, end), answers_);
    held_.erase(0, end);
    if (held_.size() > longest_held_line && !held_.contains('\n')) written += finish();
    return written;
}

std::string RedactedOutput::finish() {
    return redact_known(known_, std::exchange(held_, {}), answers_);
}

namespace {

/// The answers kept, the newest: what a recording of a long session was answered with at most.
constexpr size_t most_answers = 64;

void keep_answer(std::vector<std::string>& answers, std::string secret) {
    if (std::ranges::find(answers, secret) != answers.end()) return;
    if (answers.size() >= most_answers) answers.erase(answers.begin());
    answers.push_back(std::move(secret));
}

}  // namespace

void RedactedOutput::remember(std::string secret) {
    keep_answer(answers_, std::move(secret));
}

void RedactedInput::remember(std::string secret) {
    keep_answer(answers_, std::move(secret));
}

std::string RedactedInput::feed(std::string_view text) {
    std::string written;
    while (!text.empty()) {
        const size_t end = text.find_first_of("\r\n\x03");
        const size_t taken = end == std::string_view::npos ? text.size() : end + 1;
        line_ += text.substr(0, taken);
        text.remove_prefix(taken);
        if (end != std::string_view::npos || line_.size() > longest_held_line) written += finish();
    }
    return written;
}

namespace {

/// What a line editor makes of the keys typed into it, as bash's, zsh's, fish's and busybox's do for the keys that
/// they share: characters, the keys that rub out (Backspace, Ctrl+H, Ctrl+W, Ctrl+U, Ctrl+K, Delete, Ctrl+D), the
/// keys that move (arrows, Home, End, Ctrl+A, Ctrl+E, Ctrl+B, Ctrl+F, Alt+B, Alt+F) in their escape forms, and a
/// bracketed paste. None when a key brings in text that is not in the keys, or does what the editors do not share:
/// history, completion, a search, a yank, an undo.
class TypedLine {
public:
    /// Whether the keys could be followed.
    bool type(std::string_view keys) {
        for (size_t at = 0; at < keys.size();) {
            const auto taken = key(keys.substr(at));
            if (!taken) return false;
            at += *taken;
        }
        return true;
    }

    const std::string& text() const { return text_; }

private:
    /// How many bytes the key at the start of `keys` takes, or none when it cannot be followed.
    std::optional<size_t> key(std::string_view keys) {
        const char c = keys.front();
        // Editors part a character and the marks that combine with it each their own way, one key a mark or the
        // whole: after such a mark, no key that rubs out or moves is followed.
        const bool edits = c == '\x1b' ||
                           (static_cast<unsigned char>(c) < 0x20 && !std::string_view("\r\n\x03\x16").contains(c)) ||
                           c == '\x7f';
        if (edits && has_marks()) return std::nullopt;
        switch (c) {
            case '\r':
            case '\n':
            case '\x03':
                text_ += c;  // the end of the line, which stays after what was typed
                cursor_ = text_.size();
                return 1;
            case '\x7f':
            case '\b': erase(previous(cursor_), cursor_); return 1;
            case '\x15': erase(0, cursor_); return 1;
            case '\x0b': erase(cursor_, text_.size()); return 1;
            case '\x17': erase(word_start(" \t"), cursor_); return 1;
            case '\x01': cursor_ = 0; return 1;
            case '\x05': cursor_ = text_.size(); return 1;
            case '\x02': cursor_ = previous(cursor_); return 1;
            case '\x06': cursor_ = next(cursor_); return 1;
            case '\x04':
                if (cursor_ == text_.size()) return std::nullopt;
                erase(cursor_, next(cursor_));
                return 1;
            case '\x16':  // Ctrl+V: the next key as it is
                if (keys.size() < 2) return std::nullopt;
                insert(keys.substr(1, 1));
                return 2;
            case '\x1b': return escape(keys);
            default:
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return std::nullopt;
                if (c == '\t') return std::nullopt;  // completion brings in what is not in the keys
                insert(keys.substr(0, 1));
                return 1;
        }
    }

    std::optional<size_t> escape(std::string_view keys) {
        if (keys.size() < 2) return std::nullopt;
        // Alt with a key.
        switch (keys[1]) {
            case 'b':
            case 'B': cursor_ = word_start(" \t/"); return 2;
            case 'f':
            case 'F': cursor_ = word_end(); return 2;
            case '\x7f':
            case '\b': erase(word_start(" \t/"), cursor_); return 2;
            case 'd':
            case 'D': erase(cursor_, word_end()); return 2;
            case '[':
            case 'O': break;
            default: return std::nullopt;
        }
        // A control sequence: parameters, then its final byte.
        size_t end = 2;
        while (end < keys.size() && (is_ascii_digit(keys[end]) || keys[end] == ';')) ++end;
        if (end == keys.size()) return std::nullopt;
        const std::string_view parameters = keys.substr(2, end - 2);
        const std::string_view first = parameters.substr(0, parameters.find(';'));
        // With a modifier (`1;5D`, Ctrl+Left) the arrows move by words.
        const bool by_word = parameters.contains(';');
        switch (keys[end]) {
            case 'D': cursor_ = by_word ? word_start(" \t/") : previous(cursor_); return end + 1;
            case 'C': cursor_ = by_word ? word_end() : next(cursor_); return end + 1;
            case 'H': cursor_ = 0; return end + 1;
            case 'F': cursor_ = text_.size(); return end + 1;
            case '~': break;
            default: return std::nullopt;  // Up and Down bring back history
        }
        if (first == "1" || first == "7") {
            cursor_ = 0;
        } else if (first == "4" || first == "8") {
            cursor_ = text_.size();
        } else if (first == "3") {
            erase(cursor_, next(cursor_));
        } else if (first == "200") {
            // A paste, typed as it is up to its end.
            const size_t paste_end = keys.find("\x1b[201~", end + 1);
            if (paste_end == std::string_view::npos) return std::nullopt;
            insert(keys.substr(end + 1, paste_end - end - 1));
            return paste_end + 6;
        } else {
            return std::nullopt;
        }
        return end + 1;
    }

    /// Characters, not bytes: a cursor never stands inside one.
    size_t previous(size_t at) const {
        if (at == 0) return 0;
        --at;
        while (at > 0 && (static_cast<unsigned char>(text_[at]) & 0xc0) == 0x80) --at;
        return at;
    }
    size_t next(size_t at) const {
        if (at >= text_.size()) return text_.size();
        ++at;
        while (at < text_.size() && (static_cast<unsigned char>(text_[at]) & 0xc0) == 0x80) ++at;
        return at;
    }
    size_t word_start(std::string_view breaks) const {
        size_t at = cursor_;
        while (at > 0 && breaks.contains(text_[at - 1])) --at;
        while (at > 0 && !breaks.contains(text_[at - 1])) --at;
        return at;
    }
    size_t word_end() const {
        constexpr std::string_view breaks = " \t/";
        size_t at = cursor_;
        while (at < text_.size() && breaks.contains(text_[at])) ++at;
        while (at < text_.size() && !breaks.contains(text_[at])) ++at;
        return at;
    }
    void insert(std::string_view typed) {
        text_.insert(cursor_, typed);
        cursor_ += typed.size();
    }
    bool has_marks() const {
        for (size_t at = 0; at < text_.size();) {
            const DecodedChar next = decode_char(std::string_view(text_).substr(at));
            if (next.valid && terminal_cells(next.code) == 0) return true;
            at += std::max<size_t>(next.size, 1);
        }
        return false;
    }
    void erase(size_t from, size_t to) {
        if (from >= to) return;
        text_.erase(from, to - from);
        cursor_ = from;
    }

    std::string text_;
    size_t cursor_ = 0;
};

}  // namespace

std::string RedactedInput::finish() {
    const std::string line = std::exchange(line_, {});
    // A key rubbed out and typed again, or a cursor moved back, splits a secret in the keys, not in the line that
    // they leave: the line is what is judged. A line whose keys cannot be followed is not shown.
    TypedLine typed;
    if (!typed.type(line)) {
        const bool ended = !line.empty() && std::string_view("\r\n\x03").contains(line.back());
        return ended ? std::string("[REDACTED_UNREADABLE_INPUT]") + line.back() : "[REDACTED_UNREADABLE_INPUT]";
    }
    return redact_known(known_, typed.text(), answers_);
}

std::optional<std::string> typed_line(std::string_view keys) {
    TypedLine typed;
    if (!typed.type(keys)) return std::nullopt;
    return std::string(trim_end(typed.text(), "\r\n\x03"));
}

std::string redact_known(const SavedSecretSource& known, std::string_view text, std::span<const std::string> also) {
    const auto secrets = known ? known() : nullptr;
    if ((!secrets || secrets->empty()) && also.empty()) return redact_secrets(text);
    std::vector<std::string_view> values(also.begin(), also.end());
    if (secrets) {
        for (const Secret& secret : *secrets) values.emplace_back(secret.text());
    }
    return redact_secrets(mask_known_secrets(text, values));
}

}  // namespace tessaron
