#pragma once

#include <atomic>

#include "base/guarded.h"
#include "base/semaphore.h"
#include "terminal/telnet_negotiator.h"

namespace tessaron {

/// A telnet connection as a pane: the protocol's commands are answered and kept out of the output.
class TelnetStream final : public PaneStream {
public:
    TelnetStream(std::unique_ptr<ByteStream> connection, std::string term_type);

    /// Opens the negotiation; call it before reading. A failure shows when the stream is read.
    Async<> begin(TerminalSize size);

    Task<size_t> read(std::span<char> buffer) override;
    Task<void> write(std::string_view data) override;
    Task<void> resize(TerminalSize size) override;
    void close() override;
    bool rewrites_line_ends() const override { return true; }
    Async<CloseReason> finish(std::optional<CoreError> read_error) override;

    /// Whether the stream has ended other than by `close`.
    bool was_lost() const { return lost_; }

private:
    /// Input, size reports and replies never run into each other.
    Task<void> send(std::string bytes);

    const std::unique_ptr<ByteStream> connection_;
    Guarded<TelnetNegotiator> negotiator_;
    Semaphore sending_;
    std::atomic<bool> closed_ = false;
    std::atomic<bool> lost_ = false;
};

}  // namespace tessaron
