#include "storage/settings.h"

#include "base/paths.h"
#include "platform/known_folders.h"

namespace tessaron {

std::vector<HighlightRule> default_highlight_rules() {
    const auto rule = [](const char* id, const char* name, const char* pattern, const char* color, bool bold) {
        return HighlightRule{
            .id = id, .name = name, .pattern = pattern, .color = color, .bold = bold, .is_regex = true};
    };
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
    auto folder = platform::known_folder(platform::KnownFolder::downloads);
    if (!folder) folder = platform::known_folder(platform::KnownFolder::home);
    return {.default_download_dir = display_path(folder.value_or("."))};
}

}  // namespace tessaron
