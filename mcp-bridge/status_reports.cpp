/*
 * Prints JSON reports on standard output, one about the local desktop program and one about the
 * relay options. Both look for a running desktop through discover, which waits for the search to
 * end and turns failure into an empty result. Remarks and errors stay out of the report itself.
 */
#include "bridge/status_reports.h"

#include "base/async.h"
#include "base/product.h"
#include "base/record.h"
#include "base/text.h"
#include "bridge/console.h"
#include "bridge/desktop_endpoint.h"
#include "platform/path.h"

namespace tessaron::bridge {
namespace {

Result<void> print(const json::Object& report) {
    return write_stdout_line(json::to_text(report, json::Style::pretty));
}

/// A desktop program that is not trusted counts as not running, and standard error says why.
std::optional<DesktopEndpoint> discover(const Path& data_dir) {
    auto found = block_on(discover_desktop_runtime(data_dir));
    if (found) return *std::move(found);
    // Other errors are dropped without a remark, and they too count as not running.
    if (is_untrusted_endpoint(found.error())) remark(untrusted_endpoint_remark(found.error()));
    return std::nullopt;
}

}  // namespace

Result<bool> print_desktop_status(const Path& data_dir) {
    const bool installed = is_desktop_installed(data_dir);
    const auto desktop = discover(data_dir);
    // Without a running desktop `url` is null rather than left out, so a reader finds the same
    // keys either way.
    TRY(print({{"dataDir", platform::path_to_utf8(data_dir)},
               {"downloadUrl", product::website_url},
               {"installed", installed},
               {"releasesUrl", product::releases_url},
               {"running", desktop.has_value()},
               {"url", desktop ? json::Value(desktop->url) : json::Value()},
               {"version", product::version}}));
    // False is an ordinary answer, which the caller turns into the exit status; only a report that
    // couldn't be written is an error.
    return desktop.has_value();
}

Result<void> print_relay_status(const BridgeOptions& options, const Path& data_dir) {
    // `relay_url` must be set, as it is when run_mode calls this.
    const std::string_view url = trim(*options.relay_url);
    if (!url.starts_with("https://") && !url.starts_with("wss://")) {
        return fail("refusing insecure --relay-url '{}': must use https:// or wss://", url);
    }
    // Tells only that a token was given, not that anyone accepted it. A token of blanks counts as
    // none and gives "oauth_token_required".
    const bool authenticated = !is_blank(options.relay_token.value_or(""));
    return print({{"authenticated", authenticated},
                  {"localDesktopRunning", discover(data_dir).has_value()},
                  {"message", fmt::format("Stage 2 Cloud Relay / Enterprise MCP Gateway handshake endpoint validated. "
                                          "Obtain an OAuth token at {} or deploy a self-hosted Tessaron Gateway.",
                                          product::website_url)},
                  {"oauthProtectedResourcePath", "/.well-known/oauth-protected-resource"},
                  {"relayUrl", url},
                  {"status", authenticated ? "relay_ready" : "oauth_token_required"}});
}

}  // namespace tessaron::bridge
