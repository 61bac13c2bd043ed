#pragma once

#include "terminal/pane_stream.h"

namespace tessaron {

/// Starts the shell of a `LocalShellProfile` in the user's home folder. The stream ends when the shell does, and the
/// shell, with its jobs, when the stream does.
Task<PaneStreamPtr> open_local_shell(std::string shell_id, TerminalSize size);

}  // namespace tessaron
