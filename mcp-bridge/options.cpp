#include "bridge/options.h"

#include <algorithm>

#include "base/product.h"

namespace tessaron::bridge {
namespace {

struct Flag {
    std::string_view name;
    bool BridgeOptions::* member;
};

constexpr Flag flags[] = {
    {"-h", &BridgeOptions::help},
    {"--help", &BridgeOptions::help},
    {"-v", &BridgeOptions::version},
    {"--version", &BridgeOptions::version},
    {"--check-desktop", &BridgeOptions::check_desktop},
    {"--status", &BridgeOptions::check_desktop},
    {"--standalone", &BridgeOptions::standalone},
    {"--require-desktop", &BridgeOptions::require_desktop},
};

struct ValueOption {
    std::string_view name;
    std::optional<std::string> BridgeOptions::* member;
    std::string_view needs;
};

constexpr ValueOption value_options[] = {
    {"--endpoint", &BridgeOptions::endpoint, "a URL"},
    {"--token", &BridgeOptions::token, "a Bearer token"},
    {"--relay-url", &BridgeOptions::relay_url, "a wss:// or https:// relay URL"},
    {"--relay-token", &BridgeOptions::relay_token, "an OAuth/relay token"},
    {"--data-dir", &BridgeOptions::data_dir, "a directory path"},
};

}  // namespace

Result<BridgeOptions> parse_options(std::span<const std::string_view> arguments) {
    BridgeOptions options;
    for (auto argument = arguments.begin(); argument != arguments.end(); ++argument) {
        if (const Flag* flag = std::ranges::find(flags, *argument, &Flag::name); flag != std::end(flags)) {
            options.*flag->member = true;
            continue;
        }
        const ValueOption* option = std::ranges::find(value_options, *argument, &ValueOption::name);
        if (option == std::end(value_options)) return fail("unknown argument: {}", *argument);
        if (++argument == arguments.end()) return fail("{} requires {}", option->name, option->needs);
        options.*option->member = *argument;
    }
    return options;
}

std::string usage_text() {
    return fmt::format(R"(Tessaron MCP Stdio Bridge / Standalone Server v{}

USAGE:
  tessaron-mcp [OPTIONS]

OPTIONS:
  --standalone         Force standalone headless mode without connecting to GUI HTTP server
  --require-desktop    Require a running Tessaron desktop GUI for tool calls (friendly prompt when offline)
  --check-desktop      Print JSON status of local Tessaron desktop installation & exit 0 if running
  --endpoint <URL>     Explicitly proxy stdio JSON-RPC to a running Tessaron MCP HTTP URL
  --token <TOKEN>      Bearer token paired with --endpoint
  --relay-url <URL>    Connect outbound to an Tessaron Cloud Relay / Enterprise Gateway (wss:// or https://)
  --relay-token <TOK>  OAuth/Bearer token paired with --relay-url
  --data-dir <PATH>    Override Tessaron data directory (vault & hosts)
  -h, --help           Print help
  -v, --version        Print version
)",
                       product::version);
}

}  // namespace tessaron::bridge
