// tessaron-headless: the real application behind a shell that speaks JSON lines. For tests and benchmarks only.

#include <cstdio>

#include "app/app.h"
#include "base/runtime.h"
#include "commands/commands.h"
#include "line_shell.h"
#include "platform/process.h"

namespace tessaron {
namespace {

/// Lets `echo request | tessaron-headless` get its reply.
constexpr Duration grace_at_end_of_input = 1s;

int list_commands() {
    const CommandTable table = all_commands();
    std::map<std::string, std::vector<std::string_view>> keys;
    for (const auto& [name, command] : table.commands()) keys.emplace(name, command.keys);
    std::puts(json::to_text(keys, json::Style::pretty).c_str());
    return 0;
}

std::optional<StartOptions> read_options(std::span<const std::string_view> arguments) {
    StartOptions options;
    for (; arguments.size() >= 2; arguments = arguments.subspan(2)) {
        if (arguments[0] == "--data-dir") {
            options.data_dir = arguments[1];
        } else if (arguments[0] == "--services") {
            options.services_origin = arguments[1];
        } else {
            break;
        }
    }
    if (!arguments.empty()) return std::nullopt;
    return options;
}

int serve(const StartOptions& options) {
    platform::ignore_broken_pipes();
    platform::raise_open_file_limit();
    platform::keep_heap_lean();
    if (App::hand_over(options)) {
        stop_runtime();
        return 0;
    }
    LineShell shell;
    const auto app = App::start(shell, options);
    if (!app) {
        stop_runtime();
        return 1;
    }
    Dispatcher dispatcher(**app, all_commands());
    shell.serve(dispatcher);
    dispatcher.shut_down(grace_at_end_of_input);
    return 0;
}

}  // namespace
}  // namespace tessaron

/// libssh 0.10 does not free its signing request when an agent declines it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:ssh_buffer_new";
}

/// Or the list of what was suppressed would pass for a report.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && arguments[0] == "--list-commands") return tessaron::list_commands();
    if (const auto options = tessaron::read_options(arguments)) return tessaron::serve(*options);
    std::fputs("usage: tessaron-headless [--data-dir DIR] [--services ORIGIN] | --list-commands\n", stderr);
    return 2;
}
