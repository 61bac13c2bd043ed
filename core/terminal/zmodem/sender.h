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

/// What follows a file: another one of the same batch, or the goodbye.
enum class After { next_file, end_of_batch };

/// Sends a file to the receiver that waits in the pane. Succeeds only once the receiver has confirmed all of it.
/// After a failure the receiver may still be waiting: `abort_transfer` ends it.
Task<SentFile> send_file(Pane& pane, Path path, After after, Duration answer_limit = 20s);

/// Stops a `send_file` that is running, and tells the other side, sender or receiver, to give up.
Task<void> abort_transfer(Pane& pane);

}  // namespace tessaron::zmodem
