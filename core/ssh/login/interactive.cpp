/*
 * Carries on a keyboard-interactive login as a loop of replies and rounds. Each round is copied
 * out of libssh, answered automatically or, if any question is not recognised, put to the user as
 * a whole, and its answers are stored in the session. The next login call then sends them and
 * brings either another round or the verdict.
 */
#include "ssh/login/interactive.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/utf8.h"
#include "base/uuid.h"
#include "ssh/login/auto_answers.h"

namespace tessaron::ssh {
namespace {

// A server could go on asking without end; at this bound the login gives up.
constexpr int most_replies = 8;

std::string server_text(const char* text) {
    return text ? utf8_lossy(text) : "";
}

// The texts are copied within the call, while libssh still holds the round; a later login call
// replaces them.
Result<AuthPromptRequest> read_round(const Login& login) {
    AuthPromptRequest round{new_uuid(), login.host.host, login.host.port, login.host.username};
    TRY(login.transport.call([&](ssh_session session) {
        round.name = server_text(ssh_userauth_kbdint_getname(session));
        round.instructions = server_text(ssh_userauth_kbdint_getinstruction(session));
        for (int i = 0; i < ssh_userauth_kbdint_getnprompts(session); ++i) {
            char echo = 0;
            std::string prompt = server_text(ssh_userauth_kbdint_getprompt(session, i, &echo));
            round.prompts.push_back({std::move(prompt), echo != 0});
        }
        return SSH_OK;
    }));
    return round;
}

Task<std::vector<Secret>> ask_user(const Login& login, const AuthPromptRequest& round) {
    if (!login.ask_user) {
        co_return fail(
            "interactive 2FA/OTP authentication required by {} (configure host TOTP secret or connect interactively in "
            "Tessaron desktop)",
            login.account());
    }
    auto responses =
        co_await with_timeout(login.limits.prompt, login.prompts.ask(round.prompt_id, [&] { login.ask_user(round); }));
    // A wait that failed and a prompt that ended without answers are treated alike: the login
    // stops with an error instead of sending blanks.
    if (!responses || !*responses)
        co_return fail("interactive authentication cancelled or timed out for {}", login.account());
    co_return std::vector<Secret>(std::move_iterator((*responses)->begin()), std::move_iterator((*responses)->end()));
}

/// Leaves the answers to the current round with libssh, which sends exactly one for each prompt.
Task<void> answer_round(const Login& login, AutoAnswers& automatic) {
    const AuthPromptRequest round = CO_TRY(read_round(login));
    // A clock set before 1970 gives a negative time, which would turn into a huge unsigned number.
    auto answers = automatic.answer(round.prompts, std::max<int64_t>(unix_seconds(), 0));
    if (!answers) answers = CO_TRY(co_await ask_user(login, round));
    CO_TRY(login.transport.call([&](ssh_session session) {
        for (unsigned i = 0; const Secret& answer : *answers) {
            ssh_userauth_kbdint_setanswer(session, i++, answer.text().c_str());
        }
        return SSH_OK;
    }));
    co_return ok();
}

}  // namespace

Task<bool> keyboard_interactive_auth(const Login& login, std::string_view password) {
    // The same call both starts the method and, once answers are stored, sends them.
    const auto next = [&](ssh_session session) { return ssh_userauth_kbdint(session, login.username(), nullptr); };
    // Lives across all rounds, so a password that the server refuses and asks for again goes to
    // the user instead of being repeated.
    AutoAnswers automatic(password, text_of(login.host.totp_secret));
    // A failure of the very first request counts as a denial and yields false; failures after a
    // round has been answered are reported as errors.
    int reply = (co_await login.request(next)).value_or(SSH_AUTH_DENIED);
    for (int examined = 0; examined < most_replies; ++examined) {
        if (reply != SSH_AUTH_INFO) co_return reply == SSH_AUTH_SUCCESS;
        CO_TRY(co_await answer_round(login, automatic));
        reply = CO_TRY(co_await login.request(next));
        if (reply == SSH_AUTH_ERROR) co_return fail(login.transport.last_error());
    }
    co_return false;
}

}  // namespace tessaron::ssh
