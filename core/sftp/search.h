#pragma once

#include <optional>
#include <vector>

#include "base/result.h"

// Searching runs find or grep on the host: this is the command and the reading of its output.

namespace tessaron::sftp {

struct RemoteSearchHit {
    std::string path;
    std::optional<uint32_t> line_number;
    std::string preview;
    bool is_dir = false;

    void keys(auto& key) {
        key("path", path);
        key("lineNumber", line_number);
        key("preview", preview);
        key("isDir", is_dir);
    }
};

struct RemoteSearch {
    std::string base_dir;
    std::string query;
    bool in_content = false;
    std::optional<uint64_t> max_results;
};

std::string remote_search_command(const RemoteSearch& search);

/// Reads the command's output as it came: the paths keep their bytes, the previews become text.
std::vector<RemoteSearchHit> parse_remote_search_output(std::string_view output, bool in_content);

}  // namespace tessaron::sftp
