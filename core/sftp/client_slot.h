#pragma once

#include <mutex>

#include <functional>

#include "base/semaphore.h"
#include "sftp/protocol/client.h"

namespace tessaron::sftp {

/// Gives the client that is open, or opens one.
using ClientSource = std::function<Task<ClientPtr>()>;

/// The one SFTP client of a session, opened on first use and again after it broke. Usable from any strand.
class SftpClientSlot {
public:
    using Opener = std::function<Task<Link>()>;

    explicit SftpClientSlot(Opener open) : shared_(std::make_shared<Shared>(std::move(open))) {}

    Task<ClientPtr> get_sftp_client() { return get(shared_); }

    /// The same as `get_sftp_client`, for work that may outlive this slot, such as transfers that are ending while
    /// their session closes.
    ClientSource source() const {
        return [shared = shared_] { return get(shared); };
    }

    /// Whether a client is open, holding a channel of the connection.
    bool holds_channel() const;

    /// Runs `attempt(client)`, and when the channel breaks under it, once more on a fresh one.
    template <class Attempt>
    std::invoke_result_t<Attempt&, Client&> with_retry(Attempt attempt) {
        const ClientPtr first = CO_TRY(co_await get_sftp_client());
        auto result = co_await attempt(*first);
        if (result || !is_transient_sftp_error(result.error())) co_return result;

        first->close();  // which leaves alone a fresh client that another task has opened meanwhile
        const ClientPtr second = CO_TRY(co_await get_sftp_client());
        co_return co_await attempt(*second);
    }

private:
    struct Shared {
        explicit Shared(Opener open) : open(std::move(open)) {}
        const Opener open;
        Semaphore turn;
        ClientPtr client;
        mutable std::mutex held;  ///< for `client` outside the turn
    };

    static Task<ClientPtr> get(std::shared_ptr<Shared> shared);

    const std::shared_ptr<Shared> shared_;
};

}  // namespace tessaron::sftp
