#include "sftp/client_slot.h"

namespace tessaron::sftp {

Task<ClientPtr> SftpClientSlot::get_sftp_client() {
    const Semaphore::Permit turn = CO_TRY(co_await turn_.acquire());
    if (!client_ || !client_->is_open()) {
        Link link = CO_TRY(co_await open_());
        client_ = CO_TRY(with_context(co_await Client::start(std::move(link)), "failed initializing SFTP subsystem"));
    }
    co_return client_;
}

}  // namespace tessaron::sftp
