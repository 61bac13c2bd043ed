#pragma once

#include <string>

#include "base/record.h"

// How the console program finds the desktop program's endpoint.

namespace tessaron::mcp {

struct McpRuntimeDiscovery {
    uint32_t pid = 0;
    std::string url;
    std::string token;
    std::string version;

    void keys(auto& key) {
        key("pid", pid, json::required);
        key("url", url, json::required);
        key("token", token, json::required);
        key("version", version, json::required);
    }
};

Path runtime_file_path(const Path& data_dir);

/// `host` without white space, or the brackets of an IPv6 address.
std::string_view bare_host(std::string_view host);

/// Whether the endpoint may listen on `host`, and the token be sent to it.
bool is_loopback_host(std::string_view host);

}  // namespace tessaron::mcp
