/*
 * Builds the replies given when the desktop program can't serve a request. Two of the three
 * functions share one path: a vault that fails to open is reported as an unavailable desktop, with
 * the error as its detail. The reply for a locked desktop goes its own way and passes on the
 * message it is given.
 */
#include "bridge/refusals.h"

#include "base/product.h"
#include "base/text.h"
#include "storage/folder_owner.h"

namespace tessaron::bridge {
namespace {

constexpr std::string_view not_running =
    "Tessaron desktop is not currently running (or its local MCP server is disabled). Please launch Tessaron desktop "
    "and enable Settings -> AI / MCP so interactive approval popups and live sessions work.";
constexpr std::string_view not_installed =
    "Tessaron desktop is not installed or not yet configured on this machine (no saved hosts found). Please install "
    "and launch Tessaron desktop, enable Settings -> AI / MCP, and save your SSH hosts first.";

}  // namespace

// `installed` picks the opening text, and `detail` follows in brackets once trimmed: "timeout "
// becomes " (timeout)", while a blank detail leaves no empty brackets.
Reply desktop_unavailable_reply(const mcp::JsonRpcRequest& request, bool installed, std::string_view detail) {
    const std::string text =
        fmt::format("[TESSARON_DESKTOP_NOT_RUNNING] {}{} Download Tessaron: {} ({}: {})",
                    installed ? not_running : not_installed, is_blank(detail) ? "" : fmt::format(" ({})", trim(detail)),
                    product::website_url, product::releases_site, product::releases_url);
    if (request.method == "tools/call") return to_reply(request.reply(mcp::tool_text_result(text, true)));
    return to_reply(request.refuse(mcp::JsonRpcCode::unavailable, text));
}

Reply local_vault_failure_reply(const mcp::JsonRpcRequest& request, const CoreError& error) {
    // Its MCP server is off, or it would have been found.
    const std::string_view advice =
        is_folder_in_use(error) ? "; turn on Settings -> AI / MCP in the program that holds it, and tessaron-mcp "
                                  "will reach it there"
                                : "";
    // Passing true selects the text about a desktop that isn't running, so the user is not told to
    // install it.
    return desktop_unavailable_reply(request, true, fmt::format("failed opening local vault: {}{}", error, advice));
}

// Refuses with a protocol error whatever the method, tools/call included, unlike
// desktop_unavailable_reply.
Reply desktop_locked_reply(const mcp::JsonRpcRequest& request, std::string_view message) {
    return to_reply(request.refuse(mcp::JsonRpcCode::unavailable, message));
}

}  // namespace tessaron::bridge
