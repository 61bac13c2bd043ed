#pragma once

#include "ssh/prompts.h"
#include "ssh/transport.h"
#include "storage/core_storage.h"

namespace tessaron::ssh {

/// Who decides about a host key that is not on record.
struct TrustPrompt {
    const HostKeyPromptFn& show;
    PendingHostKeyPrompts& pending;
    Duration limit;
};

/// After the handshake, on the transport's strand: succeeds when the server's key is known or becomes trusted.
Task<void> verify_server_host_key(Transport& transport, const HostConfig& host, CoreStorage& storage,
                                  TrustPrompt prompt);

}  // namespace tessaron::ssh
