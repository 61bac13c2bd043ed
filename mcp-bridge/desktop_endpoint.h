#pragma once

#include <string>

#include "net/socket_stream.h"

namespace tessaron::bridge {

/// Where the desktop program takes MCP messages. It is always on this machine.
struct DesktopEndpoint {
    static Result<DesktopEndpoint> parse(std::string_view url, std::string token);

    /// It has no time limit of its own.
    Task<net::SocketStream> connect() const;

    std::string url;        ///< as given
    std::string authority;  ///< "host:port"
    std::string path;
    std::string token;
};

/// Whether the desktop program has ever used this data folder.
bool is_desktop_installed(const Path& data_dir);

/// The endpoint that the runtime file names. Fails unless it answers now.
Task<DesktopEndpoint> discover_desktop_runtime(const Path& data_dir);

}  // namespace tessaron::bridge
