#pragma once

#include "terminal/pane.h"

namespace tessaron::zmodem {

struct SentFile {
    std::string file_name;
    uint64_t size = 0;

    void keys(auto& key) {
        key("fileName", file_name);
        key("size", size);
    }
};

/// A file's place among those that one receiver gets.
struct BatchPosition {
    uint32_t index = 0;
    uint32_t count = 1;

    void keys(auto& key) {
        key("index", index);
        key("count", count);
    }
};

/// Sends a file to the receiver that waits in the pane. Succeeds only once the receiver has confirmed all of it.
/// The batch ends with a goodbye after its last file, and also at one that is skipped or cannot be opened: aborted
/// between files, `rz` may delete the one before. After other failures `abort_transfer` ends a receiver that still
/// waits.
Task<SentFile> send_file(Pane& pane, Path path, BatchPosition position, Duration answer_limit = 20s);

/// Stops a `send_file` that is running, and tells the other side, sender or receiver, to give up.
Task<void> abort_transfer(Pane& pane);

}  // namespace tessaron::zmodem
