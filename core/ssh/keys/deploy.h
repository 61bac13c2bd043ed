#pragma once

#include "ssh/connection.h"

namespace tessaron::ssh {

/// The shell command that adds a public key to "~/.ssh/authorized_keys", unless that very line is there. Fails for
/// anything but one valid public key line.
Result<std::string> build_deploy_command(std::string_view public_key);

/// Runs that command.
Task<void> run_deploy_command(ConnectionPtr connection, std::string command);

}  // namespace tessaron::ssh
