#pragma once

#include <functional>

#include "base/task.h"
#include "storage/folder_owner.h"

// A second start of the program on a data folder that a window already holds brings that window forward instead.

namespace tessaron {

/// Answers later starts for as long as it runs, with `bring_forward`. Announces itself through `owner`, which must
/// outlive it. Returns when cancelled.
Async<> serve_window_handovers(const FolderOwner& owner, std::function<Task<void>()> bring_forward);

/// Asks the program that holds the folder to show its window. False when nothing that holds it answers so.
Task<bool> hand_over_to_owner(const Path& data_dir);

}  // namespace tessaron
