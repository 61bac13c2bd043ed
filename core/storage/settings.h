#pragma once

#include "storage/ai_settings.h"
#include "storage/cloud_sync_settings.h"
#include "storage/mcp_settings.h"

namespace tessaron {

inline constexpr uint32_t default_terminal_scrollback = 10000;

/// Colours terminal output that matches its pattern.
struct HighlightRule {
    std::string id;
    std::string name;
    std::string pattern;
    std::string color = default_color_tag;
    std::optional<std::string> background;
    bool bold = false;
    bool enabled = true;
    bool is_regex = false;

    void keys(auto& key) {
        key("id", id);
        key("name", name);
        key("pattern", pattern);
        key("color", color);
        key("background", background);
        key("bold", bold);
        key("enabled", enabled);
        key("isRegex", is_regex);
    }
};

std::vector<HighlightRule> default_highlight_rules();

/// Hosts that are opened together.
struct WorkspaceProfile {
    std::string id;
    std::string name;
    std::string description;
    std::vector<std::string> host_ids;
    bool open_sftp = false;
    int64_t created_at = 0;

    void keys(auto& key) {
        key("id", id, json::required);
        key("name", name, json::required);
        key("description", description);
        key("hostIds", host_ids);
        key("openSftp", open_sftp);
        key("createdAt", created_at);
    }
};

struct AppSettings {
    uint32_t config_version = 1;
    std::string theme = "light";
    std::string terminal_theme = "nord-light";
    std::string font_family = R"("JetBrains Mono", "Cascadia Code", "Fira Code", Consolas, monospace)";
    uint16_t font_size = 13;
    float line_height = 1.32F;
    std::string cursor_style = "bar";
    uint32_t terminal_scrollback = default_terminal_scrollback;
    uint64_t telemetry_interval_ms = 2000;
    std::string default_download_dir;
    bool sftp_show_hidden = false;
    bool auto_follow_cwd = true;
    bool auto_accept_unknown_host_key = false;
    bool right_click_paste = false;
    bool copy_on_select = true;
    bool paste_confirm_multiline = true;
    bool compose_bar_open = true;
    bool quick_command_bar_open = true;
    bool highlight_enabled = true;
    std::vector<HighlightRule> highlight_rules = default_highlight_rules();
    bool auto_reconnect = false;
    McpSettings mcp;
    bool check_updates = true;
    std::string update_channel = "stable";
    bool privacy_consent_accepted = false;
    std::string privacy_consent_version;
    uint32_t vault_lock_timeout_min = 0;  ///< 0 never locks
    std::optional<std::string> app_lock_pin_hash;
    std::string locale = "zh-CN";
    std::string local_shell = "auto";
    bool auto_record_sessions = false;
    uint32_t sftp_concurrency = 3;
    uint32_t sftp_chunk_size_kb = 256;
    uint32_t sftp_speed_limit_kbps = 0;  ///< 0 for no limit
    bool anonymous_analytics = false;
    bool onboarding_completed = false;
    AiSettings ai;
    CloudSyncSettings cloud_sync;
    std::vector<WorkspaceProfile> workspaces;
    std::map<std::string, std::vector<std::string>> sftp_bookmarks;  ///< remote folders by scope
    bool selection_toolbar_enabled = true;
    uint8_t alert_cpu_threshold = 85;
    uint8_t alert_mem_threshold = 90;
    uint8_t alert_disk_threshold = 90;
    bool bell_notification_enabled = true;

    void keys(auto& key) {
        key("configVersion", config_version);
        key("theme", theme);
        key("terminalTheme", terminal_theme);
        key("fontFamily", font_family);
        key("fontSize", font_size);
        key("lineHeight", line_height);
        key("cursorStyle", cursor_style);
        key("terminalScrollback", terminal_scrollback);
        key("telemetryIntervalMs", telemetry_interval_ms);
        key("defaultDownloadDir", default_download_dir);
        key("sftpShowHidden", sftp_show_hidden);
        key("autoFollowCwd", auto_follow_cwd);
        key("autoAcceptUnknownHostKey", auto_accept_unknown_host_key);
        key("rightClickPaste", right_click_paste);
        key("copyOnSelect", copy_on_select);
        key("pasteConfirmMultiline", paste_confirm_multiline);
        key("composeBarOpen", compose_bar_open);
        key("quickCommandBarOpen", quick_command_bar_open);
        key("highlightEnabled", highlight_enabled);
        key("highlightRules", highlight_rules);
        key("autoReconnect", auto_reconnect);
        key("mcp", mcp);
        key("checkUpdates", check_updates);
        key("updateChannel", update_channel);
        key("privacyConsentAccepted", privacy_consent_accepted);
        key("privacyConsentVersion", privacy_consent_version);
        key("vaultLockTimeoutMin", vault_lock_timeout_min);
        key("appLockPinHash", app_lock_pin_hash);
        key("locale", locale);
        key("localShell", local_shell);
        key("autoRecordSessions", auto_record_sessions);
        key("sftpConcurrency", sftp_concurrency);
        key("sftpChunkSizeKb", sftp_chunk_size_kb);
        key("sftpSpeedLimitKbps", sftp_speed_limit_kbps);
        key("anonymousAnalytics", anonymous_analytics);
        key("onboardingCompleted", onboarding_completed);
        key("ai", ai);
        key("cloudSync", cloud_sync);
        key("workspaces", workspaces);
        key("sftpBookmarks", sftp_bookmarks);
        key("selectionToolbarEnabled", selection_toolbar_enabled);
        key("alertCpuThreshold", alert_cpu_threshold);
        key("alertMemThreshold", alert_mem_threshold);
        key("alertDiskThreshold", alert_disk_threshold);
        key("bellNotificationEnabled", bell_notification_enabled);
    }
};

/// The defaults, with the user's download folder looked up.
AppSettings default_app_settings();

/// Whether a text is a list of font names as a style sheet reads one: names, each quoted or of plain words, apart by
/// commas, and nothing else.
bool is_font_family_list(std::string_view text);

/// Whether a text is a colour of the form `#rgb`, `#rgba`, `#rrggbb` or `#rrggbbaa`.
bool is_hex_color(std::string_view text);

/// Puts the default in place of every value that reaches the page's styles and does not read as what it stands for, as
/// a font list or a colour does: a value from a file or another device may otherwise carry style rules of its own.
void keep_style_values_well_formed(AppSettings& settings);

}  // namespace tessaron
