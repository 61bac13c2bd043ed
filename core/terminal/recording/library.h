#pragma once

#include "base/result.h"

// The recordings in a folder. Every call blocks. A file name that could lead out of the folder is refused.

namespace tessaron {

struct RecordingInfo {
    std::string file_name;
    std::string title;
    int64_t created_at = 0;
    uint64_t size_bytes = 0;
    uint32_t width = 100;
    uint32_t height = 30;

    void keys(auto& key) {
        key("fileName", file_name);
        key("title", title);
        key("createdAt", created_at);
        key("sizeBytes", size_bytes);
        key("width", width);
        key("height", height);
    }
};

/// Newest first. A file with a broken header is listed by its name and file time.
Result<std::vector<RecordingInfo>> list_session_recordings(const Path& folder);
Result<std::string> read_session_recording(const Path& folder, std::string_view file_name);
/// A recording that is not there is no error.
Result<void> delete_session_recording(const Path& folder, std::string_view file_name);

}  // namespace tessaron
