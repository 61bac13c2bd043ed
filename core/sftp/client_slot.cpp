/*
 * Hands out a session's shared SFTP client, opening one when there is none or the last has closed.
 */
#include "sftp/client_slot.h"

#include "base/text.h"
#include "platform/process.h"

namespace tessaron::sftp {
namespace {

/// Tests shorten the wait for an answer through `TESSARON_SFTP_ANSWER_LIMIT_MS`.
Duration answer_limit() {
    // Read once per process; a missing, unreadable or zero value gives the default.
    static const Duration limit = [] {
        const auto millis =
            parse_number<uint32_t>(platform::environment_variable("TESSARON_SFTP_ANSWER_LIMIT_MS").value_or(""));
        return millis && *millis > 0 ? Duration(std::chrono::milliseconds(*millis)) : Client::default_answer_limit;
    }();
    return limit;
}

}  // namespace

Task<ClientPtr> SftpClientSlot::get(std::shared_ptr<Shared> shared) {
    // Held until the new client is stored, so callers that arrive meanwhile wait and then share
    // it. A failed opening stores nothing, and the next caller tries again.
    const Semaphore::Permit turn = CO_TRY(co_await shared->turn.acquire());
    if (!shared->client || !shared->client->is_open()) {
        Link link = CO_TRY(co_await shared->open());
        ClientPtr client = CO_TRY(with_context(co_await Client::start(std::move(link), answer_limit()),
                                               "failed initializing SFTP subsystem"));
        // Guards against `holds_channel`, which reads the pointer without taking a turn.
        const std::lock_guard lock(shared->held);
        shared->client = std::move(client);
    }
    co_return shared->client;
}

bool SftpClientSlot::holds_channel() const {
    const std::lock_guard lock(shared_->held);
    return shared_->client && shared_->client->is_open();
}

}  // namespace tessaron::sftp
