#pragma once

#include "base/record.h"
#include "base/task.h"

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

/// Replaces the remote file, whatever it holds.
Task<CloudSyncResult> cloud_sync_push(CoreStorage& storage);

/// The server is not trusted: settings and host keys are taken only from content that the passphrase opens.
Task<CloudSyncResult> cloud_sync_pull(CoreStorage& storage, bool merge);

}  // namespace tessaron::cloud
