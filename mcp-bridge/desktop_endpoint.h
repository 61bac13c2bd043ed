#pragma once

#include <string>

#include "net/socket_stream.h"

namespace tessaron::bridge {

/// Where the desktop program takes MCP messages. It is always on this machine.
struct DesktopEndpoint {
    static Result<DesktopEndpoint> parse(std::string_view url, std::string token);

    /// Connects only to a listener of the user who runs this program, so that the token never reaches another: once
    /// the desktop program has gone, any user of the machine may take its port. With `process_id`, that process must
    /// still run. A listener that is not trusted fails with the code `permission_denied`, and the reason. It has no
    /// time limit of its own.
    Task<net::SocketStream> connect() const;

    std::string url;        ///< as given
    std::string authority;  ///< "host:port"
    std::string path;
    std::string token;
    std::optional<uint32_t> process_id;  ///< of the desktop program, when the runtime file names it
};

/// Whether `error` says that the endpoint was not trusted.
bool is_untrusted_endpoint(const CoreError& error);

/// What standard error says of such an endpoint.
std::string untrusted_endpoint_remark(const CoreError& error);

/// Whether the desktop program has ever used this data folder.
bool is_desktop_installed(const Path& data_dir);

/// The endpoint that the runtime file names. Fails unless it answers now, and is trusted.
Task<DesktopEndpoint> discover_desktop_runtime(const Path& data_dir);

}  // namespace tessaron::bridge
