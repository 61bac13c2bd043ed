#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "base/byte_stream.h"

namespace tessaron {

struct TerminalSize {
    uint32_t cols = 0;
    uint32_t rows = 0;

    /// No terminal is told of a size below 20 by 5.
    TerminalSize usable() const { return {std::max(cols, 20U), std::max(rows, 5U)}; }
};

/// Why a pane ended, for the user; none for an ordinary end.
using CloseReason = std::optional<std::string>;

/// What a pane is connected to: an SSH shell, a telnet server, a serial line or a local shell.
class PaneStream : public ByteStream {
public:
    /// `size` is usable. May overlap a write.
    virtual Task<void> resize(TerminalSize size) = 0;

    /// Whether the way to the other side may add or drop a byte after a carriage return.
    virtual bool rewrites_line_ends() const { return false; }

    /// Called once, when reading has reached the end of the stream or failed with `read_error`.
    virtual Async<CloseReason> finish(std::optional<CoreError> read_error) = 0;
};

using PaneStreamPtr = std::shared_ptr<PaneStream>;

}  // namespace tessaron
