#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

// What the server says about itself: mcp_catalog.json, compiled in and parsed on first use. The front end shows the
// same file.

namespace tessaron::mcp {

/// The tool descriptors, as tools/list gives them.
const json::Array& catalog_tools();
/// The prompt descriptors, as prompts/list gives them.
json::Array catalog_prompt_list();
/// Its name, protocol versions, and the addresses of the product's web page and documentation.
const json::Value& catalog_server();
std::string_view catalog_server_name();
std::string_view catalog_instructions();
/// The hint for an error code, with its placeholders.
std::optional<std::string_view> catalog_common_error(std::string_view code);

std::string_view catalog_default_protocol_version();
const json::Array& catalog_supported_protocol_versions();
/// The client's version when it is supported, else the default one.
std::string_view negotiate_protocol_version(std::string_view requested);

/// The result of prompts/get.
Result<json::Value> render_prompt(std::string_view name, const json::Value& arguments);

}  // namespace tessaron::mcp
