#pragma once

#include "base/json.h"
#include "storage/host_view.h"

namespace tessaron {
class TessaronCore;
}

namespace tessaron::mcp {

/// A saved host as an agent may see it.
json::Value host_view_to_mcp_json(const HostView& host);

/// The results of resources/list and resources/read.
json::Value list_resources();
Result<json::Value> read_resource(TessaronCore& core, std::string_view uri);

}  // namespace tessaron::mcp
