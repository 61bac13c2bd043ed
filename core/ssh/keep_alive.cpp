#include "ssh/keep_alive.h"

#include "base/async.h"

namespace tessaron::ssh {
namespace {

constexpr int tolerated_silences = 4;

/// libssh does not tell when its own keep-alive is answered. Any server refuses this, and a refusal proves life.
int probe(ssh_session session) {
    return ssh_channel_cancel_forward(session, "keepalive.invalid", 1);
}

Task<void> keep_alive(TransportPtr transport, Duration interval) {
    Job probing;
    for (int unanswered = 0;;) {
        const auto heard = transport->last_heard();
        CO_TRY(co_await sleep_for(unanswered > 0 ? interval : heard + interval - std::chrono::steady_clock::now()));
        if (transport->last_heard() != heard) {
            unanswered = 0;
        } else if (unanswered++ > tolerated_silences) {
            transport->end(CoreError("the server is not responding").context("SSH connection lost"));
            co_return ok();
        } else if (probing.has_ended()) {  // TCP keeps trying to deliver the one that is under way
            probing = Job::start(transport->strand(),
                                 [transport]() -> Async<> { std::ignore = co_await transport->global_request(probe); });
        }
    }
}

}  // namespace

void start_keep_alive(TransportPtr transport, Duration interval) {
    Job::start(transport->strand(), [transport, interval]() -> Async<> {
        std::ignore = co_await until(transport->wait_ended(), keep_alive(transport, interval));
    });
}

}  // namespace tessaron::ssh
