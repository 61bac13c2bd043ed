#pragma once

#include "ssh/transport.h"

namespace tessaron::ssh {

/// Probes the server after each `interval` of silence, and ends the transport when more than four go unanswered.
void start_keep_alive(TransportPtr transport, Duration interval);

}  // namespace tessaron::ssh
