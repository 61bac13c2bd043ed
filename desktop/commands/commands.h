#pragma once

#include "app/command_table.h"

namespace tessaron {

/// Every command of the program.
CommandTable all_commands();

// One for each file of this folder.

}  // namespace tessaron
