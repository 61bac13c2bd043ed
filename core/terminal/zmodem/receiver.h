#pragma once

#include "terminal/pane.h"
#include "terminal/zmodem/capture.h"

// The receiving side's answers. The page captures the sender's output and decides when each is due.

namespace tessaron::zmodem {

/// Asks for the next file.
Task<void> send_zrinit(Pane& pane);
/// Asks for the data from `offset` on.
Task<void> send_zrpos(Pane& pane, uint32_t offset);
/// Confirms the data up to `offset`.
Task<void> send_zack(Pane& pane, uint32_t offset);

/// Saves the files of `capture` and answers the sender's goodbye, if it holds one. `pane` is null when it has ended.
Task<std::vector<SavedFile>> finish_receive(PanePtr pane, std::string capture, Path folder);

}  // namespace tessaron::zmodem
