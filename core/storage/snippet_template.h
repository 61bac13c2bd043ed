#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tessaron {

/// Fills each "{{name}}" or "{{name:default}}" of a command. "{{.Field}}" is meant for a remote tool, and stays.
std::string render_snippet_template(std::string_view text, const std::map<std::string, std::string>& variables);

}  // namespace tessaron
