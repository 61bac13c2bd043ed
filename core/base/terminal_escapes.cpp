#include "base/terminal_escapes.h"

#include <algorithm>

#include "base/utf8.h"

namespace tessaron {
namespace {

/// How much of `rest`, the text after an ESC, belongs to that sequence.
size_t sequence_size(std::string_view rest) {
    if (rest.starts_with('[')) {
        const auto* const final =
            std::find_if(rest.begin() + 1, rest.end(), [](char c) { return c >= '@' && c <= '~'; });
        return std::min<size_t>(final - rest.begin() + 1, rest.size());
    }
    if (rest.starts_with(']')) {
        for (size_t i = 1; i < rest.size(); ++i) {
            if (rest[i] == '\a' || (rest[i] == '\\' && rest[i - 1] == '\x1B')) return i + 1;
        }
        return rest.size();
    }
    return first_chars(rest, 1).size();
}

}  // namespace

std::string strip_terminal_escapes(std::string_view text, bool keep_returns) {
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1B') {
            i += sequence_size(text.substr(i + 1));
        } else if (keep_returns || text[i] != '\r') {
            plain += text[i];
        }
    }
    return plain;
}

}  // namespace tessaron
