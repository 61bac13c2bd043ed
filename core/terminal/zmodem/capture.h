#pragma once

#include "base/result.h"

namespace tessaron::zmodem {

struct SavedFile {
    std::string path;
    uint64_t size = 0;

    void keys(auto& key) {
        key("path", path);
        key("size", size);
    }
};

struct SavedCapture {
    std::vector<SavedFile> files;
    /// The sender has said goodbye and waits for the answer.
    bool reached_zfin = false;
};

/// The name in the information subpacket of a ZFILE frame, made safe to use inside the download folder.
std::string received_file_name(std::string_view file_info);

/// Writes the files in a sender's captured output into `folder`, each under a name that is still free once it is whole.
/// Fails at a file that cannot be written, is not as long as its ZEOF says, or in which the capture breaks off; those
/// before it stay, and of that one nothing is left. Blocks.
Result<SavedCapture> save_received_files(std::string_view capture, const Path& folder);

}  // namespace tessaron::zmodem
