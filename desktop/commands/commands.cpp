#include "commands/commands.h"

namespace tessaron {

CommandTable all_commands() {
    CommandTable table;
    return table;
}

}  // namespace tessaron
