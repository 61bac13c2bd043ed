#pragma once

#include <atomic>
#include <memory>

#include "terminal/login_triggers.h"
#include "terminal/pane.h"

namespace tessaron {

struct ConnectResult {
    std::string session_id;
    std::string host_label;
    std::string home_dir;

    void keys(auto& key) {
        key("sessionId", session_id);
        key("hostLabel", host_label);
        key("homeDir", home_dir);
    }
};

/// An open connection of any kind, on which panes can be opened. Usable from any thread.
class Session {
public:
    virtual ~Session() = default;

    const std::string& id() const { return id_; }
    const std::string& host_label() const { return host_label_; }
    const std::string& home_dir() const { return home_dir_; }
    ConnectResult connect_result() const { return {id_, host_label_, home_dir_}; }
    const std::optional<SessionTriggerContext>& triggers() const { return triggers_; }

    /// Types the host's startup command, into the first pane only.
    void send_startup_command(Pane& pane);

    /// False once the connection has ended; such a session is no longer handed out.
    virtual bool is_alive() const = 0;
    /// Why the connection ended by itself, once it has and when that is known.
    virtual std::optional<std::string> end_reason() const { return std::nullopt; }
    /// Whether each pane opens a device that can have only one holder.
    virtual bool reopens_device() const { return false; }
    /// `size` is usable.
    virtual Task<PaneStreamPtr> open_pane_stream(TerminalSize size) = 0;
    /// Ends the connection, in bounded time. Its panes have been closed.
    virtual Async<> close() = 0;

protected:
    /// Draws a new id. The label is the host's name, or else `fallback_label`.
    Session(const HostConfig& host, std::string fallback_label, std::string home_dir);

    /// The host's terminal type, or the usual one.
    const std::string& term_type() const { return term_type_; }
    /// Types `command` as one line, once the other side can be expected to listen.
    virtual void type_startup_command(Pane& pane, const std::string& command) const;

private:
    const std::string id_;
    const std::string host_label_;
    const std::string home_dir_;
    const std::string term_type_;
    const std::optional<std::string> startup_command_;
    const std::optional<SessionTriggerContext> triggers_;
    std::atomic<bool> startup_command_sent_ = false;
};

using SessionPtr = std::shared_ptr<Session>;

}  // namespace tessaron
