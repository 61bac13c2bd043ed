/*
 * Answers the listing and reading of MCP resources from one constant table, whose rows pair a URI
 * with the function that produces its text. Listing copies only the descriptive columns, so it
 * needs no core. Reading finds the row and calls its function, which queries the core anew each
 * time.
 */
#include "mcp/resources.h"

#include <algorithm>

#include "session/core.h"
#include "session/session_registry.h"
#include "storage/host_store.h"
#include "storage/snippet_store.h"

namespace tessaron::mcp {
namespace {

constexpr std::string_view mime_type = "application/json";

// Each host goes through host_view_to_mcp_json, so that the resource shows the chosen fields and
// not the whole view.
std::string hosts_text(TessaronCore& core) {
    json::Array hosts;
    for (const HostView& host : list_host_views(core.storage())) hosts.push_back(host_view_to_mcp_json(host));
    return json::to_text(hosts, json::Style::pretty);
}

std::string sessions_text(TessaronCore& core) {
    return json::to_text(core.sessions().list_active_sessions(), json::Style::pretty);
}

std::string snippets_text(TessaronCore& core) {
    return json::to_text(list_snippet_records(core.storage()), json::Style::pretty);
}

struct Resource {
    std::string_view uri;
    std::string_view name;
    std::string_view description;
    std::string (*text)(TessaronCore&);
};

// A new resource needs only a row here, with a URI of its own: the search stops at the first
// match.
constexpr Resource resources[] = {
    {"tessaron://hosts", "Saved Hosts", "Sanitized list of saved Tessaron SSH/Telnet hosts", hosts_text},
    {"tessaron://sessions", "Active Sessions", "Currently connected SSH sessions", sessions_text},
    {"tessaron://snippets", "Command Snippets", "Saved reusable command snippets", snippets_text},
};

}  // namespace

json::Value host_view_to_mcp_json(const HostView& host) {
    const json::Value view = json::to_value(host);
    json::Object shown;
    // A list of what may be shown: a field added to HostView stays hidden from agents until its
    // key is named here.
    for (const std::string_view key : {"authType", "group", "host", "id", "jumpHostId", "lastConnectedAt", "name",
                                       "notes", "port", "protocol", "tags", "username"}) {
        shown[key] = json::member(view, key);
    }
    return shown;
}

json::Value list_resources() {
    json::Array rows;
    for (const Resource& row : resources) {
        rows.push_back(json::Object{
            {"description", row.description}, {"mimeType", mime_type}, {"name", row.name}, {"uri", row.uri}});
    }
    return json::Object{{"resources", std::move(rows)}};
}

Result<json::Value> read_resource(TessaronCore& core, std::string_view uri) {
    const Resource* resource = std::ranges::find(resources, uri, &Resource::uri);
    if (resource == std::end(resources)) return fail("unknown resource uri: {}", uri);
    json::Array contents;
    // The text is JSON already written out as a string, so a client parses it a second time.
    contents.push_back(json::Object{{"mimeType", mime_type}, {"text", resource->text(core)}, {"uri", uri}});
    return json::Object{{"contents", std::move(contents)}};
}

}  // namespace tessaron::mcp
