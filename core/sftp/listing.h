#pragma once

#include <optional>

#include "base/file_list_order.h"
#include "base/task.h"

namespace tessaron::sftp {

struct RemoteFiles;

struct SftpEntry {
    std::string name;
    std::string path;
    bool is_dir = false;  ///< Of a link: whether its target is one.
    bool is_symlink = false;
    std::optional<std::string> link_target;
    uint64_t size = 0;
    std::string permissions_octal;
    std::string permissions_str;
    int64_t modified_ts = 0;
    std::string owner;
    std::string group;

    void keys(auto& key) {
        key("name", name);
        key("path", path);
        key("isDir", is_dir);
        key("isSymlink", is_symlink);
        key("linkTarget", link_target);
        key("size", size);
        key("permissionsOctal", permissions_octal);
        key("permissionsStr", permissions_str);
        key("modifiedTs", modified_ts);
        key("owner", owner);
        key("group", group);
    }
};

/// Lists a directory under its canonical path. An empty path and "~" are the start directory, "~/" leads home.
Task<DirListing<SftpEntry>> remote_list_dir(RemoteFiles& files, std::string path);

/// Whether the path is a directory, or a link to one.
Task<bool> remote_stat(RemoteFiles& files, std::string path);

}  // namespace tessaron::sftp
