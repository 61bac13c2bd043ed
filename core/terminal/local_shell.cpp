#include "terminal/local_shell.h"

#include "base/async.h"
#include "base/guarded.h"
#include "platform/known_folders.h"
#include "platform/pseudo_terminal.h"
#include "terminal/device_stream.h"

namespace tessaron {
namespace {

platform::TerminalSize console_size(TerminalSize size) {
    const auto fit = [](uint32_t side) { return static_cast<uint16_t>(std::min(side, 0xFFFFU)); };
    return {.columns = fit(size.cols), .rows = fit(size.rows)};
}

class LocalShell final : public DeviceStream {
public:
    explicit LocalShell(platform::PseudoTerminal terminal)
        : DeviceStream(std::move(terminal.input), std::move(terminal.output), std::move(terminal.exited)),
          process_(std::move(terminal.process)) {}

    Task<void> resize(TerminalSize size) override {
        if (const auto process = process_.lock(); *process) std::ignore = (*process)->resize(console_size(size));
        co_return ok();
    }

    Async<CloseReason> finish(std::optional<CoreError> /*read_error*/) override {
        co_await release();
        auto process = std::move(*process_.lock());
        co_await blocking([&] { process.reset(); });
        co_return std::nullopt;
    }

private:
    Guarded<std::unique_ptr<platform::TerminalProcess>> process_;
};

}  // namespace

Task<PaneStreamPtr> open_local_shell(std::string shell_id, TerminalSize size) {
    co_return co_await blocking([&]() -> Result<PaneStreamPtr> {
        const auto command = platform::build_local_shell_command(shell_id);
        const Path home = platform::known_folder(platform::KnownFolder::home).value_or("");
        auto terminal = TRY(with_context(platform::start_on_terminal(command, home, console_size(size.usable())),
                                         "failed starting '{}'", command.program));
        return std::make_shared<LocalShell>(std::move(terminal));
    });
}

}  // namespace tessaron
