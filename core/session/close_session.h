#pragma once

#include "session/core.h"

namespace tessaron {

/// Closes a session of any kind with all that the core keeps for it, in bounded time. An unknown id changes nothing.
Async<> disconnect_session_core(TessaronCore& core, std::string session_id);

/// Closes every session, side by side, so that silent servers do not add up their time limits.
Async<> disconnect_all_sessions(TessaronCore& core);

}  // namespace tessaron
