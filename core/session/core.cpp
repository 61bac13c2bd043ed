#include "session/core.h"

#include "base/async.h"
#include "base/log.h"
#include "session/close_session.h"
#include "session/session_registry.h"
#include "sftp/transfer/service.h"
#include "storage/host_store.h"
#include "terminal/pane_registry.h"
#include "terminal/recording/recorder.h"
#include "tunnel/tunnel_registry.h"

namespace tessaron {
namespace {

constexpr Duration pane_end_limit = 3s;
constexpr Duration transfer_end_limit = 3s;

sftp::TransferLimits load_transfer_limits(CoreStorage& storage) {
    const auto settings = storage.settings.read();
    return sftp::transfer_limits(settings->sftp_concurrency, settings->sftp_chunk_size_kb,
                                 settings->sftp_speed_limit_kbps);
}

}  // namespace

Result<std::unique_ptr<TessaronCore>> TessaronCore::create(const Path& data_dir) {
    log_info("tessaron_core", "Initializing TessaronCore storage");
    auto storage = TRY(open_core_storage(data_dir));
    return std::unique_ptr<TessaronCore>(new TessaronCore(std::move(storage)));
}

TessaronCore::TessaronCore(std::shared_ptr<CoreStorage> storage)
    : storage_(std::move(storage)),
      ssh_connector_(std::make_unique<ssh::Connector>(*storage_)),
      sessions_(std::make_unique<SessionRegistry>()),
      tunnels_(std::make_unique<TunnelRegistry>([this](const std::string& session_id) -> Result<ssh::ConnectionPtr> {
          return TRY(sessions_->get_ssh_session(session_id))->connection();
      })),
      recorder_(std::make_unique<Recorder>(storage_->data_dir / "recordings", recording_size_limit,
                                           [storage = storage_] { return known_saved_secrets(*storage); })),
      panes_(std::make_unique<PaneRegistry>()),
      transfers_(std::make_unique<sftp::SftpService>([this] { return load_transfer_limits(*storage_); },
                                                     storage_->data_dir / "transfer-partials.json")) {}

TessaronCore::~TessaronCore() = default;

Async<> TessaronCore::shutdown() {
    std::ignore = co_await with_timeout(pane_end_limit, panes_->close_all());
    co_await disconnect_all_sessions(*this);
    recorder_->stop_all_recordings();
    std::ignore = co_await with_timeout(transfer_end_limit, transfers_->wait_idle());
}

}  // namespace tessaron
