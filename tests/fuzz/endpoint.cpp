// The MCP endpoint as a whole, from a connection's first byte to the tools. With no saved host, no tool has anything to
// reach. Its request parser alone is the target `http`, which runs far faster.

#include "base/async.h"
#include "base/utf8.h"
#include "fuzz/recorded_peer.h"
#include "fuzz/target.h"
#include "mcp/http_connection.h"
#include "mcp/service.h"
#include "session/core.h"
#include "storage/settings_store.h"

namespace tessaron {
namespace {

mcp::McpService* new_service() {
    TessaronCore& core = *TessaronCore::create(scratch_path()).value().release();
    require(update_settings(core.storage(), [](AppSettings& settings) { settings.mcp.enabled = true; }).has_value());
    return new mcp::McpService(core, {});
}

std::string authorised_post(std::string_view body) {
    return fmt::format(
        "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:1\r\nAuthorization: Bearer token\r\nContent-Length: {}\r\n\r\n{}",
        body.size(), body);
}

}  // namespace

void fuzz(std::string_view input) {
    static mcp::McpService& service = *new_service();  // never destroyed: the pools outlive this function
    const std::string request = input.starts_with('{') ? authorised_post(input) : std::string(input);
    RecordedPeer agent(request);
    static const mcp::HttpEndpointIdentity identity("token", "127.0.0.1", 1);
    static mcp::HttpAdmission admission({});
    const auto seat = admission.arrive();
    block_on(mcp::handle_mcp_http_connection(agent, service, identity, *seat));

    if (agent.heard.empty()) return;
    require(agent.heard.starts_with("HTTP/1.1 "));
    require(is_utf8(agent.heard));
}

}  // namespace tessaron
