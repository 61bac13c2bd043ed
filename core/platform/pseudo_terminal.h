#pragma once

#include <cstdint>
#include <memory>

#include "platform/io_result.h"
#include "platform/local_shells.h"
#include "platform/stream.h"

namespace tessaron::platform {

struct TerminalSize {
    std::uint16_t columns = 80;
    std::uint16_t rows = 24;
};

/// A program running on a terminal of its own: a pty, or a pseudo console on Windows. It inherits nothing of this
/// process but the environment. Destroying the object ends the program, and blocks until it is gone.
class TerminalProcess {
public:
    virtual ~TerminalProcess() = default;

    virtual std::uint32_t id() const = 0;
    virtual IoResult<> resize(TerminalSize size) = 0;
};

struct PseudoTerminal {
    std::unique_ptr<TerminalProcess> process;
    Stream input;   ///< Keystrokes for the program.
    Stream output;  ///< What it prints. A failed read means the same as the end.
    /// Becomes ready when the program has exited, which `output` does not show while a job of the program holds the
    /// terminal open. Empty on a kernel that cannot tell.
    Handle exited;
};

/// Starts the program in `folder`, or in the current folder when that is no folder.
IoResult<PseudoTerminal> start_on_terminal(const LaunchCommand& command, const Path& folder, TerminalSize size);

}  // namespace tessaron::platform
