#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaron::platform::windows {

/// The distribution names in the output of `wsl.exe -l -q`, which is UTF-16 or UTF-8 depending on its settings.
std::vector<std::string> parse_wsl_distributions(std::string_view output);

}  // namespace tessaron::platform::windows
