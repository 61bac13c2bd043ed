#pragma once

#include "ssh/transport.h"

namespace tessaron::ssh {

/// Sets a session's options before its handshake. `legacy` adds weak algorithms, with the lowest preference.
Result<void> configure_session(Transport& transport, bool legacy);

}  // namespace tessaron::ssh
