#pragma once

#include <functional>

#include "base/task.h"
#include "storage/folder_owner.h"

// One program at a time holds a data folder. A second start of the window brings the first one's forward instead, and
// a console bridge that holds the folder lets go of it when the window starts.

namespace tessaron {

/// Answers later starts with `bring_forward`, for as long as it runs. Announces itself through `owner`, which must
/// outlive it. Returns when cancelled.
Async<> serve_window_handovers(const FolderOwner& owner, std::function<Task<void>()> bring_forward);

/// Asks the window that holds the folder to come forward. False when no window holds it, or it does not answer so.
Task<bool> hand_over_to_owner(const Path& data_dir);

/// Asks the console bridge that holds the folder to let go of it. False when no bridge holds it, or it does not answer
/// so.
Task<bool> ask_bridge_to_let_go(const Path& data_dir);

}  // namespace tessaron
