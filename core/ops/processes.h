#pragma once

#include "session/core.h"

namespace tessaron::ops {

/// Sends SIGTERM. A refusal is the host's own message.
Task<void> kill_remote_process(TessaronCore& core, std::string session_id, uint32_t pid);

}  // namespace tessaron::ops
