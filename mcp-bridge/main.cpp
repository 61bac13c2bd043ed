// tessaron-mcp: offers the MCP tools on standard input and output, for agent hosts that start their servers themselves.

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/product.h"
#include "base/runtime.h"
#include "bridge/automatic_mode.h"
#include "bridge/console.h"
#include "bridge/explicit_mode.h"
#include "bridge/local_server.h"
#include "bridge/status_reports.h"
#include "platform/path.h"
#include "platform/process.h"
#include "storage/data_folder.h"

namespace tessaron::bridge {
namespace {

// The first option set decides the mode, so the order of these tests is the precedence: with both
// `--endpoint` and `--standalone` given, the endpoint is used and the local server never starts.
Result<void> run_mode(const BridgeOptions& options, const Path& data_dir) {
    if (options.relay_url) return print_relay_status(options, data_dir);
    if (options.endpoint) {
        // The token is settled before the endpoint is parsed, and an error from either returns
        // before any mode has started.
        return run_explicit_mode(TRY(DesktopEndpoint::parse(*options.endpoint, TRY(endpoint_token(options)))));
    }
    if (options.standalone) return run_standalone_mode(data_dir);
    return run_automatic_mode(data_dir, options.require_desktop);
}

/// Gives the exit status.
Result<int> run_bridge_main(std::span<const std::string_view> arguments) {
    const BridgeOptions options = TRY(parse_options(arguments));
    // `--version` is looked at before `--help`, and both return before a data folder is chosen.
    if (options.version) {
        TRY(write_stdout_line(fmt::format("tessaron-mcp {}", product::version)));
        return EXIT_SUCCESS;
    }
    if (options.help) {
        std::fputs(usage_text().c_str(), stderr);
        return EXIT_SUCCESS;
    }
    const Path data_dir = options.data_dir ? platform::path_from_utf8(*options.data_dir) : choose_data_dir();
    // A desktop program that isn't running gives EXIT_FAILURE without an error message, since the
    // report has already been printed.
    if (options.check_desktop) return TRY(print_desktop_status(data_dir)) ? EXIT_SUCCESS : EXIT_FAILURE;
    TRY(run_mode(options, data_dir));
    return EXIT_SUCCESS;
}

}  // namespace
}  // namespace tessaron::bridge

int main(int argc, char** argv) {
    tessaron::platform::ignore_broken_pipes();
    tessaron::platform::raise_open_file_limit();
    // The views point into `argv`, and the temporary vector lives until the call has returned.
    const auto status = tessaron::bridge::run_bridge_main(std::vector<std::string_view>(argv + 1, argv + argc));
    tessaron::stop_runtime();
    if (!status) std::fputs(fmt::format("Error: {}\n", status.error()).c_str(), stderr);
    return status.value_or(EXIT_FAILURE);
}
