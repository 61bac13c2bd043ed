#pragma once

#include "ssh/channel.h"
#include "terminal/pane_stream.h"

namespace tessaron {

/// A shell channel as a pane.
class SshPaneStream final : public PaneStream {
public:
    explicit SshPaneStream(ssh::ChannelPtr channel) : channel_(std::move(channel)) {}

    Task<size_t> read(std::span<char> buffer) override { return channel_->read(buffer); }
    Task<void> write(std::string_view data) override { return channel_->write(data); }
    void close() override { channel_->close(); }
    Task<void> resize(TerminalSize size) override;
    Async<CloseReason> finish(std::optional<CoreError> read_error) override;

private:
    const ssh::ChannelPtr channel_;
};

}  // namespace tessaron
