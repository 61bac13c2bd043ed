#pragma once

#include "app/command_table.h"

namespace tessaron {

/// Every command of the program.
CommandTable all_commands();

// One for each file of this folder.
void add_window_commands(CommandTable& table);

}  // namespace tessaron
