#pragma once

#include "app/app.h"
#include "terminal/pane.h"

namespace tessaron {

/// The sinks that turn a pane's output and end into "terminal-data" and "terminal-closed".
PaneSinks pane_event_sinks(App& app);

}  // namespace tessaron
