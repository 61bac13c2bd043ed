#pragma once

#include "session/core.h"
#include "terminal/pane.h"

namespace tessaron {

/// Opens a pane on a session of any kind, with the host's login triggers and startup command, and recorded if the
/// settings say so. A pane that has the id already is closed first. After a failure the sinks are never called.
Task<void> open_shell_pane_core(TessaronCore& core, std::string session_id, std::string pane_id, TerminalSize size,
                                PaneSinks sinks);

}  // namespace tessaron
