/*
 * Finds which quoting is in force where a shell command stops, and writes a value to suit it.
 * `place_at_end` scans the text before the value with a stack of frames, and
 * `shell_value_at_end_of` picks the escaping from the top one. Inside quotes it adds no quotes
 * around the value, as the snippet has its own.
 */
#include "mcp/tools/shell_value.h"

#include <algorithm>
#include <vector>

#include "base/text.h"

namespace tessaron::mcp {
namespace {

enum class Place {
    words,      ///< outside quotes, at the top or inside "$(...)"
    single,     ///< inside '...'
    double_,    ///< inside "..."
    unfollowed  ///< somewhere this scan does not follow
};

// Bytes outside ASCII do not count as plain, and neither does an empty value, which the caller
// admits separately.
bool is_plain(std::string_view value) {
    return !value.empty() && std::ranges::all_of(value, [](char c) {
        return is_ascii_alphanumeric(c) || std::string_view("_./:@%+,=-").contains(c);
    });
}

/// Where the shell stands at the end of `text`. A frame is pushed for each quote and command substitution.
Place place_at_end(std::string_view text) {
    std::vector<Place> frames{Place::words};
    // Matters for `#` and `case`, which are special only where a word begins: in `a#b` the `#` is
    // an ordinary character.
    bool at_word_start = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const std::string_view rest = text.substr(i);
        const Place place = frames.back();
        if (place == Place::single) {
            if (c == '\'') frames.pop_back();
            continue;
        }
        if (c == '`') return Place::unfollowed;
        if (c == '\\') {
            ++i;
            at_word_start = false;
            continue;
        }
        // Must come before the test for "$(", which "$((" would also pass.
        if (rest.starts_with("$((") || rest.starts_with("${")) return Place::unfollowed;
        if (rest.starts_with("$(")) {
            // A substitution starts with quoting of its own, even inside double quotes. After
            // `echo "$(grep ` the frames are words, double_, words, so the value is quoted as
            // outside quotes; the `)` then returns to double_.
            frames.push_back(Place::words);
            ++i;
            at_word_start = true;
            continue;
        }
        if (place == Place::double_) {
            if (c == '"') frames.pop_back();
            continue;
        }
        // Outside quotes.
        // A pattern of `case` ends in a parenthesis that closes nothing.
        const bool keyword_case =
            at_word_start && rest.starts_with("case") && rest.size() > 4 && is_blank(rest.substr(4, 1));
        if (rest.starts_with("$'") || rest.starts_with("<<") || (c == '#' && at_word_start) || keyword_case) {
            return Place::unfollowed;
        }
        if (c == '\'') {
            frames.push_back(Place::single);
        } else if (c == '"') {
            frames.push_back(Place::double_);
        } else if (c == ')' && frames.size() > 1) {
            // The bottom frame is never popped, so `frames.back()` stays valid when a `)` at the
            // top closes a plain subshell.
            frames.pop_back();
        }
        at_word_start = std::string_view(" \t\n;&|()<>").contains(c);
    }
    return frames.back();
}

}  // namespace

Result<std::string> shell_value_at_end_of(std::string_view before, std::string_view value) {
    if (value.contains('\0')) return fail("invalid NUL byte in snippet variable");
    switch (place_at_end(before)) {
        case Place::words: return shell_quote(value);
        // Closes the quotes, adds an escaped quote and opens them again: a'b becomes a'\''b.
        case Place::single: return replace_all(value, "'", "'\\''");
        case Place::double_: {
            std::string escaped;
            for (const char c : value) {
                // These four keep a meaning inside double quotes, so `$(x)` becomes `\$(x)`.
                if (std::string_view("\\\"$`").contains(c)) escaped += '\\';
                escaped += c;
            }
            return escaped;
        }
        case Place::unfollowed: break;
    }
    if (value.empty() || is_plain(value)) return std::string(value);
    return fail(
        "snippet variable value cannot be quoted where the snippet uses it; use letters, digits and _./:@%+,=- "
        "only");
}

}  // namespace tessaron::mcp
