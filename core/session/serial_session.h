#pragma once

#include "session/session.h"

namespace tessaron {

/// Opens the host's port. The first pane takes it over; a later one opens it again, which fails while it is held.
Task<SessionPtr> open_serial_session(const HostConfig& host);

}  // namespace tessaron
