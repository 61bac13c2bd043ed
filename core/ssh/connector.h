#pragma once

#include "base/guarded.h"
#include "ssh/connection.h"
#include "ssh/prompts.h"

namespace tessaron {
struct CoreStorage;
struct HostConfig;
}  // namespace tessaron

namespace tessaron::ssh {

/// Opens SSH connections, and keeps the prompts that they wait for. Usable from any thread.
class Connector {
public:
    /// The storage gives jump hosts, known hosts and settings.
    explicit Connector(CoreStorage& storage, Limits limits = {}) : storage_(storage), limits_(limits) {}

    /// Reaches the host directly, by its proxy or by its jump hosts, checks its key and logs in. The host's secrets
    /// must be decrypted. Without `ask_trust` a key that needs the user's word is refused.
    Task<ConnectionPtr> connect_ssh(const HostConfig& host, HostKeyPromptFn ask_trust);

    /// What names the server that `host` reaches now: each hop's account, address, port and proxy, from the records
    /// of its jump hosts. Two connections with equal routes reach the same server by the same way.
    Result<std::string> route_of(const HostConfig& host) const;

    /// Until this is called, a login that needs the user's answers fails.
    void set_auth_prompt(AuthPromptFn ask) { *ask_login_.lock() = std::move(ask); }

    /// An id that no longer waits is ignored.
    void resolve_host_key_prompt(const std::string& prompt_id, bool trust);
    void resolve_auth_prompt(const std::string& prompt_id, AuthResponses responses);

private:
    class Attempt;

    CoreStorage& storage_;
    const Limits limits_;
    Guarded<AuthPromptFn> ask_login_;
    PendingHostKeyPrompts host_key_prompts_;
    PendingAuthPrompts auth_prompts_;
};

}  // namespace tessaron::ssh
