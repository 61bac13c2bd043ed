#include "ssh/login/sequence.h"

#include "base/text.h"
#include "ssh/login/agent.h"
#include "ssh/login/interactive.h"
#include "ssh/login/key_login.h"

namespace tessaron::ssh {
namespace {

/// Until this is answered, libssh may not have heard which RSA signatures the server takes.
Task<void> request_login_service(const Login& login) {
    const int answer = CO_TRY(co_await login.request([](ssh_session session) {
        const int outcome = ssh_service_request(session, "ssh-userauth");
        return outcome == SSH_AGAIN ? SSH_AUTH_AGAIN : outcome;
    }));
    co_return answer == SSH_OK ? ok() : fail(login.transport.last_error());
}

Task<void> finish_interactively(const Login& login, std::string_view password, std::string_view failure) {
    const bool accepted = CO_TRY(co_await keyboard_interactive_auth(login, password));
    co_return accepted ? ok() : fail("{} for {}", failure, login.account());
}

Task<void> by_password(const Login& login) {
    const std::string_view password = text_of(login.host.password);
    const auto send = [&](ssh_session session) {
        return ssh_userauth_password(session, login.username(), login.host.password->text().c_str());
    };
    const AuthOutcome outcome =
        CO_TRY(co_await (password.empty() ? default_identity_auth(login, "") : login.attempt(send)));
    if (outcome == AuthOutcome::success) co_return ok();
    if (outcome == AuthOutcome::rejected)
        co_return co_await finish_interactively(login, password, "authentication failed");
    co_return co_await finish_interactively(
        login, "", password.empty() ? "multi-factor authentication failed" : "2FA/OTP verification failed");
}

/// A key or the agent: a refusal is final, and a second factor may be the stored password.
Task<void> by_key(const Login& login, Task<AuthOutcome> first, std::string refusal, std::string_view key) {
    const AuthOutcome outcome = CO_TRY(co_await std::move(first));
    if (outcome == AuthOutcome::success) co_return ok();
    if (outcome == AuthOutcome::rejected) co_return fail("{}", refusal);
    co_return co_await finish_interactively(login, text_of(login.host.password),
                                            fmt::format("{} accepted, but 2FA/OTP verification failed", key));
}

Task<void> by_private_key(const Login& login) {
    const std::string refusal = fmt::format("public key authentication rejected for {}", login.account());
    if (!is_blank(text_of(login.host.private_key_pem)))
        return by_key(login, pasted_key_auth(login), refusal, "public key");
    if (const auto path = non_blank(login.host.private_key_path)) {
        return by_key(login, key_file_auth(login, *path), refusal, "public key");
    }
    return by_key(login, default_identity_auth(login, text_of(login.host.passphrase)),
                  "private key path, PEM, or readable ~/.ssh default key is required", "public key");
}

Task<void> by_agent(const Login& login) {
    return by_key(login, agent_auth(login), fmt::format("SSH agent authentication rejected for {}", login.account()),
                  "SSH agent key");
}

}  // namespace

Task<void> authenticate_session(const Login& login) {
    CO_TRY(co_await request_login_service(login));
    switch (login.host.auth_type) {
        case AuthType::password: co_return co_await by_password(login);
        case AuthType::private_key: co_return co_await by_private_key(login);
        case AuthType::agent: co_return co_await by_agent(login);
    }
    std::unreachable();
}

}  // namespace tessaron::ssh
