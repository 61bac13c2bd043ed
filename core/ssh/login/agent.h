#pragma once

#include "ssh/login/login.h"

namespace tessaron::ssh {

/// Offers the keys and certificates of the user's agent in turn.
Task<AuthOutcome> agent_auth(const Login& login);

}  // namespace tessaron::ssh
