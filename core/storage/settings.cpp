/*
 * Supplies the default settings and highlight rules, and checks font lists and colours. The checks
 * accept a narrow form and refuse everything else. `keep_style_values_well_formed` applies them to
 * a whole settings object, replacing or dropping each value that fails.
 */
#include "storage/settings.h"

#include <algorithm>

#include "base/paths.h"
#include "base/text.h"
#include "platform/known_folders.h"

namespace tessaron {

std::vector<HighlightRule> default_highlight_rules() {
    const auto rule = [](const char* id, const char* name, const char* pattern, const char* color, bool bold) {
        return HighlightRule{
            .id = id, .name = name, .pattern = pattern, .color = color, .bold = bold, .is_regex = true};
    };
    // Word boundaries keep the rules off parts of longer words: the HTTP rule colours 404 but not
    // 4040, and OK is not found in TOKEN.
    return {
        rule("hl-error", "Errors & Fatal", R"(\b(?:ERROR|FATAL|PANIC|CRITICAL|Exception|Traceback)\b)", "#F43F5E",
             true),
        rule("hl-warn", "Warnings", R"(\b(?:WARN|WARNING|DEPRECATED)\b)", "#F59E0B", true),
        rule("hl-success", "Success & Ready", R"(\b(?:SUCCESS|OK|READY|PASSED|CONNECTED|ACTIVE)\b)", "#10B981", false),
        rule("hl-ipv4", "IPv4 Addresses", R"(\b(?:\d{1,3}\.){3}\d{1,3}\b)", "#38BDF8", false),
        rule("hl-http-err", "HTTP 4xx/5xx", R"(\b[45]\d{2}\b)", "#FB7185", true),
    };
}

AppSettings default_app_settings() {
    // Falls back from the download folder to the home folder, and then to the current one.
    auto folder = platform::known_folder(platform::KnownFolder::downloads);
    if (!folder) folder = platform::known_folder(platform::KnownFolder::home);
    return {.default_download_dir = display_path(folder.value_or("."))};
}

namespace {

bool is_name_start(char c) {
    // Bytes from 0x80 up belong to UTF-8 sequences, so names in other scripts pass. The cast
    // matters where `char` is signed, as such bytes would be negative there.
    return is_ascii_letter(c) || c == '_' || c == '-' || static_cast<unsigned char>(c) >= 0x80;
}

bool is_name_char(char c) {
    return is_name_start(c) || is_ascii_digit(c);
}

/// One family: a quoted name with no quote, backslash or line break in it, or words of letters, digits, `_` and `-`
/// apart by spaces, none starting with a digit.
bool is_font_family(std::string_view family) {
    if (family.empty()) return false;
    if (family.front() == '"' || family.front() == '\'') {
        // Three is one character between two quotes; a lone quote mark would otherwise count as
        // its own closing quote. Semicolons, braces and angle brackets are refused even inside
        // quotes.
        return family.size() >= 3 && family.back() == family.front() &&
               family.substr(1, family.size() - 2).find_first_of("\"'\\\n\r\f;{}<>") == std::string_view::npos;
    }
    for (const std::string_view word : split(family, " ")) {
        if (word.empty()) continue;
        // A hyphen may start a word, but not right before a digit: `-ab` passes and `-9b` fails.
        if (!is_name_start(word[0]) || (word.size() > 1 && word[0] == '-' && is_ascii_digit(word[1])) ||
            !std::ranges::all_of(word, is_name_char)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool is_font_family_list(std::string_view text) {
    constexpr size_t longest = 512;
    if (text.size() > longest || trim(text).empty()) return false;
    // One bad name fails the whole list. The text is split before quotes are looked at, so a
    // quoted name with a comma in it falls into two halves with unpaired quotes and is refused.
    return std::ranges::all_of(split(text, ","), [](std::string_view family) { return is_font_family(trim(family)); });
}

bool is_hex_color(std::string_view text) {
    // The lengths include the `#`, so 4 is `#rgb` and 9 is `#rrggbbaa`. Setting bit 0x20 folds
    // upper case to lower: `F`, 0x46, becomes `f`, 0x66.
    return text.size() > 1 && text[0] == '#' &&
           (text.size() == 4 || text.size() == 5 || text.size() == 7 || text.size() == 9) &&
           std::ranges::all_of(text.substr(1),
                               [](char c) { return is_ascii_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); });
}

void keep_style_values_well_formed(AppSettings& settings) {
    const AppSettings defaults;
    if (!is_font_family_list(settings.font_family)) settings.font_family = defaults.font_family;
    for (HighlightRule& rule : settings.highlight_rules) {
        // A rule must have a colour, so a bad one becomes the default, while the optional
        // background is simply dropped.
        if (!is_hex_color(rule.color)) rule.color = default_color_tag;
        if (rule.background && !is_hex_color(*rule.background)) rule.background.reset();
    }
}

}  // namespace tessaron
