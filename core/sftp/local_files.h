#pragma once

#include "base/file_list_order.h"
#include "base/record.h"

// The local disk as the file manager shows it. Both calls block.

namespace tessaron::sftp {

struct LocalRoot {
    std::string label;
    std::string path;
    std::string kind;  ///< "home", "desktop", "downloads" or "drive"

    void keys(auto& key) {
        key("label", label);
        key("path", path);
        key("kind", kind);
    }
};

/// Links are not followed.
struct LocalFileEntry {
    std::string name;
    std::string path;
    bool is_dir = false;
    uint64_t size = 0;
    int64_t modified_ts = 0;

    void keys(auto& key) {
        key("name", name);
        key("path", path);
        key("isDir", is_dir);
        key("size", size);
        key("modifiedTs", modified_ts);
    }
};

/// The user's own folders and the drives, each once.
std::vector<LocalRoot> collect_local_roots();

/// A blank path, or "~", is the home folder.
Result<DirListing<LocalFileEntry>> list_local_dir(std::string_view path);

}  // namespace tessaron::sftp
