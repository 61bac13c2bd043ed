// tessaron: the desktop program.

#include <cstdio>

#include "app/app.h"
#include "app/dispatcher.h"
#include "base/product.h"
#include "base/runtime.h"
#include "commands/commands.h"
#include "gtk_shell/gtk_shell.h"
#include "platform/known_folders.h"
#include "platform/process.h"

namespace tessaron {
namespace {

/// Enough for a setting changed just before closing to reach the disk.
constexpr Duration grace_at_exit = 500ms;

WindowOptions main_window() {
    return {
        .label = "main",
        .page = "index.html",
        .title = std::string(product::name),
        .size = {1440, 900},
        .minimum_size = {1024, 680},
        .framed = false,
    };
}

Path web_profile_dir() {
    return platform::known_folder(platform::KnownFolder::local_data).value_or(".") / product::identifier / "webview";
}

int run(bool automation, StartOptions options = {}) {
    platform::ignore_broken_pipes();
    platform::raise_open_file_limit();
    platform::keep_heap_lean();
    const auto shell = gtk::GtkShell::create({.profile_dir = web_profile_dir(), .automation = automation});
    if (!shell) {
        fmt::print(stderr, "error while building {}: {}\n", product::name, shell.error());
        return 1;
    }
    // Before the window opens, so that a second start shows none of its own.
    options.main_window = main_window();
    if (App::hand_over(options)) {
        stop_runtime();
        return 0;
    }
    // A console bridge that serves an agent from the data folder keeps it until the calls it is answering end, which
    // may take minutes: the user is told what the start waits for, and may give up on it.
    if (App::is_folder_lent(options)) {
        (*shell)->wait_showing(
            fmt::format("{} is waiting for tessaron-mcp", product::name),
            fmt::format("tessaron-mcp is answering an agent's calls from your data folder without {0}, and hands the "
                        "folder over once the calls under way have ended. {0} opens then, and takes the agent's later "
                        "calls itself.",
                        product::name),
            [&options] { App::wait_for_folder(options); });
    }
    // The web process starts beside the core, which the page's first requests find ready.
    (*shell)->open(main_window());
    const auto app = App::start(**shell, options);
    if (!app) {
        (*shell)->refuse_start(fmt::format("{} cannot start", product::name), app.error().chain());
        stop_runtime();
        return 1;
    }
    Dispatcher dispatcher(**app, all_commands());
    (*shell)->run(std::bind_front(&Dispatcher::dispatch, &dispatcher));
    dispatcher.shut_down(grace_at_exit);
    return 0;
}

}  // namespace
}  // namespace tessaron

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (arguments.empty()) return tessaron::run(false);
    if (arguments.size() == 1 && arguments[0] == "--automation") return tessaron::run(true);
    if (arguments.size() == 3 && arguments[0] == "--automation" && arguments[1] == "--services") {
        return tessaron::run(true, {.services_origin = std::string(arguments[2])});
    }
    std::fputs("usage: tessaron [--automation [--services ORIGIN]]\n", stderr);
    return 2;
}
