#include "ssh/host_key.h"

#include "base/async.h"
#include "base/log.h"
#include "base/uuid.h"
#include "ssh/keys/public_key.h"
#include "ssh/log_target.h"
#include "storage/known_host_store.h"

namespace tessaron::ssh {
namespace {

Result<PublicKey> presented_key(Transport& transport) {
    ssh_key key = nullptr;
    const auto fetched = transport.call([&](ssh_session session) { return ssh_get_server_publickey(session, &key); });
    const LibsshKey owned(key);
    if (TRY(fetched) != SSH_OK) return fail(transport.last_error());
    return PublicKey::of(key);
}

Async<bool> user_trusts(const HostKeyPrompt& question, TrustPrompt prompt) {
    if (!prompt.show) co_return false;
    auto answer = prompt.pending.ask(question.prompt_id, [&] { prompt.show(question); });
    co_return (co_await with_timeout(prompt.limit, std::move(answer))).value_or(false);
}

}  // namespace

Task<void> verify_server_host_key(Transport& transport, const HostConfig& host, CoreStorage& storage,
                                  TrustPrompt prompt) {
    const PublicKey key = CO_TRY(presented_key(transport));
    HostKeyPrompt question{new_uuid(), host.host, host.port, key.algorithm(), key.fingerprint()};
    if (const auto known = find_known_host(storage, host.host, host.port)) {
        if (known->fingerprint == question.fingerprint) co_return ok();
        question.mismatch = true;
        question.previous_fingerprint = known->fingerprint;
    }
    const bool automatic = !question.mismatch && storage.settings.read()->auto_accept_unknown_host_key;
    if (!automatic && !co_await user_trusts(question, prompt)) {
        co_return fail("{} host key of {}:{} was not trusted ({})", question.mismatch ? "the changed" : "the unknown",
                       host.host, host.port, question.fingerprint);
    }
    const auto saved = co_await blocking(
        [&] { return trust_known_host(storage, host.host, host.port, question.algorithm, question.fingerprint); });
    // A trust that is not saved would be asked about again, or worse, forgotten without a word.
    co_return with_context(saved, "the host key of {}:{} was trusted, but could not be saved, so nothing was connected",
                           host.host, host.port);
}

}  // namespace tessaron::ssh
