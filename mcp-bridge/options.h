#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tessaron::bridge {

struct BridgeOptions {
    std::optional<std::string> endpoint;
    std::optional<std::string> token;
    std::optional<std::string> relay_url;
    std::optional<std::string> relay_token;
    std::optional<std::string> data_dir;
    bool standalone = false;
    bool require_desktop = false;
    bool check_desktop = false;
    bool help = false;
    bool version = false;
};

/// `arguments` are without the program's name.
Result<BridgeOptions> parse_options(std::span<const std::string_view> arguments);

std::string usage_text();

}  // namespace tessaron::bridge
