#include "platform/pseudo_terminal.h"

#include <algorithm>

#include "platform/windows/child_process.h"

namespace tessaron::platform {
namespace {

using namespace windows;

using Console = std::unique_ptr<void, decltype(&::ClosePseudoConsole)>;

constexpr DWORD exit_limit_ms = 5'000;

COORD coordinates(TerminalSize size) {
    const auto fit = [](int count) { return static_cast<SHORT>(std::min(count, MAXSHORT)); };
    return {fit(size.columns), fit(size.rows)};
}

/// Closing the console ends whatever else is attached to it.
class ConsoleProcess final : public TerminalProcess {
public:
    ConsoleProcess(Console console, Handle process) : console_(std::move(console)), process_(std::move(process)) {}

    ~ConsoleProcess() override {
        ::TerminateProcess(process_.get(), 1);
        ::WaitForSingleObject(process_.get(), exit_limit_ms);
    }

    std::uint32_t id() const override { return ::GetProcessId(process_.get()); }

    IoResult<> resize(TerminalSize size) override {
        const HRESULT result = ::ResizePseudoConsole(console_.get(), coordinates(size));
        if (FAILED(result)) return failure(result);
        return {};
    }

private:
    Console console_;
    Handle process_;
};

}  // namespace

IoResult<PseudoTerminal> start_on_terminal(const LaunchCommand& command, const Path& folder, TerminalSize size) {
    auto input = create_child_pipe(PipeDirection::to_child);
    if (!input) return std::unexpected(input.error());
    auto output = create_child_pipe(PipeDirection::from_child);
    if (!output) return std::unexpected(output.error());
    HPCON created = nullptr;
    const HRESULT result =
        ::CreatePseudoConsole(coordinates(size), input->theirs.get(), output->theirs.get(), 0, &created);
    if (FAILED(result)) return failure(result);
    Console console(created, &::ClosePseudoConsole);

    auto child = start_child(command, folder, {PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, created, sizeof created});
    if (!child) return std::unexpected(child.error());
    Handle exited(::OpenProcess(SYNCHRONIZE, FALSE, ::GetProcessId(child->get())));
    return PseudoTerminal{
        .process = std::make_unique<ConsoleProcess>(std::move(console), std::move(*child)),
        .input = std::move(input->ours),
        .output = std::move(output->ours),
        .exited = std::move(exited),
    };
}

}  // namespace tessaron::platform
