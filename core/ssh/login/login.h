#pragma once

#include "ssh/limits.h"
#include "ssh/prompts.h"
#include "ssh/transport.h"
#include "storage/host.h"

// Logging in. All of it runs on the transport's strand, and is private to this library.

namespace tessaron::ssh {

enum class AuthOutcome {
    success,
    partial,  ///< Accepted, but the server wants a further method.
    rejected,
};

/// What every method needs.
struct Login {
    Transport& transport;
    const HostConfig& host;
    const Limits& limits;
    AuthPromptFn ask_user;
    PendingAuthPrompts& prompts;

    const char* username() const { return host.username.c_str(); }
    /// "user@host", for messages.
    std::string account() const { return fmt::format("{}@{}", host.username, host.host); }

    /// Makes one of libssh's login calls and waits for the server's answer, which may be SSH_AUTH_ERROR.
    Task<int> request(Transport::Call call) const;
    Task<AuthOutcome> attempt(Transport::Call call) const;
    Result<AuthOutcome> outcome_of(int answer) const;
};

}  // namespace tessaron::ssh
