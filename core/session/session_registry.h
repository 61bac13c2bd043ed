#pragma once

#include <map>

#include "base/guarded.h"
#include "session/ssh_session.h"

namespace tessaron {

/// The open sessions of every kind, by id. One whose connection has ended stays until it is disconnected, but is
/// neither found nor listed. Usable from any thread.
class SessionRegistry {
public:
    void add(const SessionPtr& session);
    /// Takes the session out, alive or not; null when there is none.
    SessionPtr remove(const std::string& session_id);
    /// Of every session, alive or not.
    std::vector<std::string> ids() const;

    Result<SessionPtr> get_session(const std::string& session_id) const;
    Result<SshSessionPtr> get_ssh_session(const std::string& session_id) const;
    /// The SSH sessions, by label.
    std::vector<ActiveSessionInfo> list_active_sessions() const;

private:
    SessionPtr find(const std::string& session_id) const;

    Guarded<std::map<std::string, SessionPtr>> sessions_;
};

}  // namespace tessaron
