#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tessaron {

/// Fills each "{{name}}" or "{{name:default}}" of a command. "{{.Field}}" is meant for a remote tool, and stays.
std::string render_snippet_template(std::string_view text, const std::map<std::string, std::string>& variables);

/// Puts a caller's value into the command rendered so far, or refuses it.
using SnippetValuePlacer = std::function<Result<std::string>(std::string_view before, std::string_view value)>;

/// The same, with every value of `variables` put in by `place`. A default is the snippet's own, and stays as written.
Result<std::string> render_snippet_template(std::string_view text, const std::map<std::string, std::string>& variables,
                                            const SnippetValuePlacer& place);

}  // namespace tessaron
