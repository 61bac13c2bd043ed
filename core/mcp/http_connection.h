#pragma once

#include <vector>

#include "mcp/http_admission.h"
#include "net/duplex_stream.h"

namespace tessaron::mcp {

struct McpService;

/// Who one listener is: its token, and the lower-case "host:port" names by which a program on this machine reaches
/// it. A request that names any other host, or comes from a web page of any other origin, is refused, so that a page
/// whose name has been pointed at the loopback address cannot talk to the endpoint.
struct HttpEndpointIdentity {
    /// `bind_host` as the settings give it; the name "localhost" is always served.
    HttpEndpointIdentity(std::string token, std::string_view bind_host, uint16_t port);

    std::string token;
    std::vector<std::string> authorities;
};

/// Serves the one request of a connection, and closes it. Cancelling closes it at once, without a reply, and returns
/// when a tool that has started has finished. The connection takes its place in `seat` once it shows the token.
Async<> handle_mcp_http_connection(net::DuplexStream& stream, McpService& service, const HttpEndpointIdentity& identity,
                                   HttpAdmission::Seat& seat);

}  // namespace tessaron::mcp
