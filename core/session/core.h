#pragma once

#include <memory>

#include "base/task.h"
#include "session/vault_lock.h"
#include "storage/core_storage.h"

namespace tessaron {

class PaneRegistry;
class Recorder;
class SessionRegistry;
class TunnelRegistry;
namespace sftp {
class SftpService;
}
namespace ssh {
class Connector;
}

/// The one object that the rest of the back end talks to: it owns the stores and the registries.
class TessaronCore {
public:
    static Result<std::unique_ptr<TessaronCore>> create(const Path& data_dir);
    ~TessaronCore();

    CoreStorage& storage() { return *storage_; }
    VaultLock& vault() { return vault_; }
    ssh::Connector& ssh_connector() { return *ssh_connector_; }
    SessionRegistry& sessions() { return *sessions_; }
    TunnelRegistry& tunnels() { return *tunnels_; }
    PaneRegistry& panes() { return *panes_; }
    Recorder& recorder() { return *recorder_; }
    sftp::SftpService& transfers() { return *transfers_; }

    /// Closes whatever is still open, in bounded time.
    Async<> shutdown();

private:
    explicit TessaronCore(std::shared_ptr<CoreStorage> storage);

    const std::shared_ptr<CoreStorage> storage_;
    VaultLock vault_{*storage_};
    const std::unique_ptr<ssh::Connector> ssh_connector_;
    const std::unique_ptr<SessionRegistry> sessions_;
    const std::unique_ptr<TunnelRegistry> tunnels_;
    const std::unique_ptr<Recorder> recorder_;
    const std::unique_ptr<PaneRegistry> panes_;
    const std::unique_ptr<sftp::SftpService> transfers_;
};

}  // namespace tessaron
