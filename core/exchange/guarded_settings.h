#pragma once

#include "storage/settings.h"

// The settings that decide who may do what and where the user's text and secrets go: the agent server as a whole (its
// switch, address, policies, grants, approval and redaction), the download folder that its rules trust, the trust of
// new host keys, the assistant's server and redaction, and the sync server. Nothing from outside changes them unless
// the user has seen each change and said yes.

namespace tessaron {

struct SettingChange {
    std::string key;       ///< a path such as "mcp.defaultPolicy" or "mcp.hostPolicies[web]"
    std::string current;   ///< compact JSON; "null" where there is none
    std::string imported;  ///< likewise

    bool operator==(const SettingChange&) const = default;

    void keys(auto& key_of) {
        key_of("key", key);
        key_of("current", current);
        key_of("imported", imported);
    }
};

/// Every change that `imported` would make to the guarded settings of `stored`, one for each value, policy and grant.
std::vector<SettingChange> guarded_setting_changes(const AppSettings& stored, const AppSettings& imported);

/// `imported` with the guarded settings of `stored`.
Result<AppSettings> with_guarded_settings_of(const AppSettings& stored, const AppSettings& imported);

/// One line for each change, for an error text.
std::string describe_setting_changes(const std::vector<SettingChange>& changes);

}  // namespace tessaron
