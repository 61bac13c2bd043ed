#include "ssh/login/login.h"

#include "base/async.h"

namespace tessaron::ssh {

Task<int> Login::request(Transport::Call call) const {
    return with_timeout(limits.login_reply, transport.repeat(std::move(call), SSH_AUTH_AGAIN),
                        fmt::format("SSH authentication timed out for {}", account()));
}

Task<AuthOutcome> Login::attempt(Transport::Call call) const {
    const int answer = CO_TRY(co_await request(std::move(call)));
    co_return outcome_of(answer);
}

Result<AuthOutcome> Login::outcome_of(int answer) const {
    switch (answer) {
        case SSH_AUTH_SUCCESS: return AuthOutcome::success;
        case SSH_AUTH_PARTIAL: return AuthOutcome::partial;
        case SSH_AUTH_DENIED: return AuthOutcome::rejected;
        default: return fail(transport.last_error());
    }
}

}  // namespace tessaron::ssh
