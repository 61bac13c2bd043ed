#include "base/percent.h"
#include "base/product.h"
#include "base/text.h"
#include "commands/commands.h"

namespace tessaron {
namespace {

Task<void> open_sftp_window(App& app, std::optional<std::string> session_id) {
    const auto session = non_blank(session_id);
    const WindowOptions options{
        .label = "sftp-main",
        .page = "index.html?mode=sftp" + (session ? "&session=" + percent_encode_component(*session) : ""),
        .title = fmt::format("{} SFTP 双栏文件传输", product::name),
        .size = {1200, 760},
        .minimum_size = {840, 560},
        // Its page draws its own title bar, as the main window's does.
        .framed = false,
    };
    const auto shown = CO_TRY(with_context(co_await app.shell().show_window(options), "failed creating SFTP window"));
    // A new window reads the session from its address.
    if (shown == WindowShown::raised && session) app.emit("sftp-select-session", *session);
    co_return ok();
}

}  // namespace

void add_window_commands(CommandTable& table) {
    table.add("open_sftp_window", {"sessionId"}, unguarded, open_sftp_window);
}

}  // namespace tessaron
