#pragma once

#include "ssh/login/login.h"

namespace tessaron::ssh {

/// Answers the server's rounds of questions, by itself where it can and else through the user. Tells whether the
/// server then let us in. `password` may be empty.
Task<bool> keyboard_interactive_auth(const Login& login, std::string_view password);

}  // namespace tessaron::ssh
