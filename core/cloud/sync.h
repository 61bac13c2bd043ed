#pragma once

#include "base/record.h"
#include "base/task.h"
#include "exchange/bundle.h"

// The configuration as one end-to-end encrypted file on a server of the user's choice. The vault lock and the events
// are for the callers.

namespace tessaron {
struct CoreStorage;
}

namespace tessaron::cloud {

struct CloudSyncResult {
    std::string action;
    bool ok = true;
    uint64_t revision = 0;
    size_t hosts_count = 0;
    size_t snippets_count = 0;
    size_t known_hosts_count = 0;
    std::string remote_url;
    int64_t timestamp_sec = 0;
    std::string message;

    void keys(auto& key) {
        key("action", action);
        key("ok", ok);
        key("revision", revision);
        key("hostsCount", hosts_count);
        key("snippetsCount", snippets_count);
        key("knownHostsCount", known_hosts_count);
        key("remoteUrl", remote_url);
        key("timestampSec", timestamp_sec);
        key("message", message);
    }
};

/// The address of the remote file: the endpoint itself if it names a JSON file, else `file_name` inside it.
Result<std::string> sync_remote_url(std::string_view endpoint, std::string_view file_name);

/// Checks the server and the credentials, and changes nothing.
Task<CloudSyncResult> cloud_sync_test(const CoreStorage& storage);

/// The start of a push's refusal where the server holds a revision newer than the last one seen here.
inline constexpr std::string_view newer_remote_error = "云端有更新的同步版本";
/// The start of a push's refusal where the passphrase cannot open what the server holds, so its revision is unknown.
inline constexpr std::string_view unverifiable_remote_error = "无法核对云端同步版本";
/// The start of a push's refusal where another device has claimed the write over the same file, and is pushing now or
/// was cut off.
inline constexpr std::string_view claimed_remote_error = "另一台设备正在推送";

/// Replaces the remote file only where it holds nothing, or a revision sealed with the passphrase that is no newer
/// than the last one seen here; with `overwrite`, whatever it holds. The push counts once the file reads back whole.
Task<CloudSyncResult> cloud_sync_push(CoreStorage& storage, bool overwrite = false);

/// What a pull takes beyond its merge choice.
struct PullChoices {
    /// The revision that the user asks for by number, which may be older than the last one seen.
    std::optional<uint64_t> revision;
    /// The settings of who may do what stay as they are unless the user asked for them (exchange/bundle.h).
    AgentSettings agent_settings = AgentSettings::keep;
};

/// The server is not trusted: only content that the passphrase opens is taken, and only a revision, sealed inside
/// it, that is no older than the last one seen, unless the user asked for that revision.
Task<CloudSyncResult> cloud_sync_pull(CoreStorage& storage, bool merge, PullChoices choices = {});

}  // namespace tessaron::cloud
