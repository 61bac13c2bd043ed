#pragma once

#include "session/session.h"

namespace tessaron {

/// Connects, directly or through the host's proxy. The session carries one pane in its life.
Task<SessionPtr> open_telnet_session(const HostConfig& host);

}  // namespace tessaron
