#include "commands/commands.h"

namespace tessaron {

CommandTable all_commands() {
    CommandTable table;
    add_window_commands(table);
    return table;
}

}  // namespace tessaron
