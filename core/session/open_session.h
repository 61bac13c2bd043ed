#pragma once

#include "session/core.h"
#include "session/session.h"
#include "ssh/prompts.h"
#include "storage/host_input.h"

namespace tessaron {

/// Connects by the host's protocol and registers the session. `host` has its secrets decrypted; one that is not saved
/// has no id.
Task<ConnectResult> open_session(TessaronCore& core, HostConfig host, ssh::HostKeyPromptFn ask_trust);

/// The host of a one-off connection.
HostConfig host_config_from_quick_connect(QuickConnectRequest request);

/// Opens a session on a saved host, whose time of last use it records.
Task<ConnectResult> connect_host_core(TessaronCore& core, std::string host_id, ssh::HostKeyPromptFn ask_trust);

}  // namespace tessaron
