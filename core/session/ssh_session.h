#pragma once

#include "base/guarded.h"
#include "session/metrics_baseline.h"
#include "session/session.h"
#include "sftp/remote_files.h"
#include "ssh/connector.h"

namespace tessaron {

struct ActiveSessionInfo {
    std::string session_id;
    std::string host_label;
    std::string host;
    uint16_t port = 0;
    std::string username;
    std::string home_dir;  ///< Empty until known.
    std::optional<std::string> source_host_id;

    // Known to the back end only.
    std::optional<std::string> private_key_path;
    uint64_t keepalive_sec = 0;
    /// The server and the way it was reached, as `ssh::Connector::route_of` tells it.
    std::string route;

    void keys(auto& key) {
        key("sessionId", session_id);
        key("hostLabel", host_label);
        key("host", host);
        key("port", port);
        key("username", username);
        key("homeDir", home_dir);
        key("sourceHostId", source_host_id);
    }
};

class SshSession final : public Session {
public:
    /// Connects and logs in. `host` has its secrets decrypted.
    static Task<std::shared_ptr<SshSession>> open(ssh::Connector& connector, const HostConfig& host,
                                                  ssh::HostKeyPromptFn ask_trust);

    /// `route` is the connector's route of `host` when it was reached.
    SshSession(const HostConfig& host, ssh::ConnectionPtr connection, std::string route = "");

    const ssh::ConnectionPtr& connection() const { return connection_; }
    /// With the home folder once it is known, and empty until then.
    ActiveSessionInfo info() const;
    /// For the operations of core/sftp, while the caller holds the session.
    sftp::RemoteFiles& files() { return files_; }
    Guarded<MetricsBaseline>& metrics_baseline() { return metrics_baseline_; }
    /// Whether its server, which allows few channels at once, may have none left for anything else while the files
    /// keep theirs: a command is then better run on a connection of its own.
    bool files_hold_scarce_channel() const { return connection_->refuses_channels() && files_.slot.holds_channel(); }

    bool is_alive() const override { return connection_->is_alive(); }
    std::optional<std::string> end_reason() const override;
    Task<PaneStreamPtr> open_pane_stream(TerminalSize size) override;
    Async<> close() override;

private:
    const ssh::ConnectionPtr connection_;
    const ActiveSessionInfo info_;
    sftp::RemoteFiles files_;
    Guarded<MetricsBaseline> metrics_baseline_;
};

using SshSessionPtr = std::shared_ptr<SshSession>;

}  // namespace tessaron
