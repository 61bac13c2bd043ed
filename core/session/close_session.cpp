#include "session/close_session.h"

#include "base/job.h"
#include "session/session_registry.h"
#include "sftp/transfer/service.h"
#include "terminal/pane_registry.h"
#include "tunnel/tunnel_registry.h"

namespace tessaron {

Async<> disconnect_session_core(TessaronCore& core, std::string session_id) {
    const SessionPtr session = core.sessions().remove(session_id);
    if (!session) co_return;
    core.transfers().cancel_session_transfers(session_id);
    core.panes().close_panes_of(session_id);
    co_await core.tunnels().stop_session_tunnels(session_id);
    co_await session->close();
}

Async<> disconnect_all_sessions(TessaronCore& core) {
    std::vector<Job> closing;
    for (const std::string& id : core.sessions().ids()) {
        closing.push_back(spawn([&core, id] { return disconnect_session_core(core, id); }));
    }
    for (const Job& job : closing) co_await job.insist();
}

}  // namespace tessaron
