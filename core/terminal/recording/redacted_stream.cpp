#include "terminal/recording/redacted_stream.h"

#include <algorithm>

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
    size_t end = text.size();
    while (end > 0) {
        const size_t start = end >= 2 ? text.rfind('\n', end - 2) : std::string_view::npos;
        const size_t line_start = start == std::string_view::npos ? 0 : start + 1;
        if (!is_body_line(text.substr(line_start, end - 1 - line_start))) break;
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
    std::string written = redact_secrets(std::string_view(held_).substr(0, end));
    held_.erase(0, end);
    if (held_.size() > longest_held_line && !held_.contains('\n')) written += finish();
    return written;
}

std::string RedactedOutput::finish() {
    return redact_secrets(std::exchange(held_, {}));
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

std::string RedactedInput::finish() {
    const std::string line = std::exchange(line_, {});
    // A key rubbed out and typed again splits a secret in the keys, not in the line that they leave.
    std::string edited;
    for (const char key : line) {
        if (key == '\x7f' || key == '\b') {
            if (!edited.empty()) edited.pop_back();
        } else {
            edited += key;
        }
    }
    return edited != line && holds_secret_form(edited) ? redact_secrets(edited) : redact_secrets(line);
}

}  // namespace tessaron
