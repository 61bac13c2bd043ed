#pragma once

#include "ssh/login/login.h"

namespace tessaron::ssh {

/// Logs in by the host's method, and then by keyboard-interactive as a second factor or in place of a password.
Task<void> authenticate_session(const Login& login);

}  // namespace tessaron::ssh
