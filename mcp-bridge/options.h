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
    std::optional<std::string> token_file;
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

/// The variable of the environment that may hold the token of `--endpoint`.
inline constexpr std::string_view token_variable = "TESSARON_MCP_TOKEN";

/// The token for `--endpoint`: from `--token-file`, which only the user may read or write, or from the environment, or
/// as a last resort from `--token`. Empty when none is given.
Result<std::string> endpoint_token(const BridgeOptions& options);

}  // namespace tessaron::bridge
