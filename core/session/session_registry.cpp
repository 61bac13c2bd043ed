#include "session/session_registry.h"

#include <algorithm>

namespace tessaron {
namespace {

/// A session whose connection has ended is not handed out, but the caller learns why.
template <class Kind>
Result<std::shared_ptr<Kind>> require(const SessionPtr& session, const std::string& session_id) {
    auto wanted = std::dynamic_pointer_cast<Kind>(session);
    if (wanted && wanted->is_alive()) return wanted;
    if (!wanted) return fail("SSH session not found: {}", session_id);
    return fail("SSH session not found: {}: {}", session_id, wanted->end_reason().value_or("its connection has ended"));
}

}  // namespace

void SessionRegistry::add(const SessionPtr& session) {
    sessions_.lock()->emplace(session->id(), session);
}

SessionPtr SessionRegistry::remove(const std::string& session_id) {
    const auto entry = sessions_.lock()->extract(session_id);
    return entry ? entry.mapped() : nullptr;
}

std::vector<std::string> SessionRegistry::ids() const {
    std::vector<std::string> ids;
    for (const auto& [id, session] : sessions_.copy()) ids.push_back(id);
    return ids;
}

Result<SessionPtr> SessionRegistry::get_session(const std::string& session_id) const {
    return require<Session>(find(session_id), session_id);
}

Result<SshSessionPtr> SessionRegistry::get_ssh_session(const std::string& session_id) const {
    return require<SshSession>(find(session_id), session_id);
}

std::vector<ActiveSessionInfo> SessionRegistry::list_active_sessions() const {
    std::vector<ActiveSessionInfo> rows;
    for (const auto& [id, session] : sessions_.copy()) {
        const auto* ssh = dynamic_cast<const SshSession*>(session.get());
        if (ssh && ssh->is_alive()) rows.push_back(ssh->info());
    }
    std::ranges::stable_sort(rows, {}, &ActiveSessionInfo::host_label);
    return rows;
}

SessionPtr SessionRegistry::find(const std::string& session_id) const {
    const auto sessions = sessions_.lock();
    const auto found = sessions->find(session_id);
    return found != sessions->end() ? found->second : nullptr;
}

}  // namespace tessaron
