#pragma once

#include <libssh/callbacks.h>

#include "ssh/byte_queue.h"
#include "ssh/channel.h"
#include "ssh/connection.h"
#include "ssh/transport.h"

namespace tessaron::ssh {

/// What becomes of the remote standard error.
enum class ErrorOutput { drop, merge, keep };

struct ChannelOptions {
    ErrorOutput error_output = ErrorOutput::drop;
    uint32_t window = default_window;
    bool is_terminal = false;
    /// A session channel (shell, command, subsystem): one opens only when no other is half closed, since Dropbear
    /// refuses it otherwise. Forwarded connections come and go too often to wait.
    bool is_session = false;
};

/// A `Channel` on a `Transport`. Private to this library.
///
/// What arrives is copied at once into an inbox that readers empty from their own strands. libssh reopens the server's
/// window whenever its own buffer is empty, so to hold the server back we leave the copied bytes there as well, as
/// ballast, until the reader has caught up. One job on the transport's strand sees the channel from opening to freeing.
class LibsshChannel final : public Channel, public std::enable_shared_from_this<LibsshChannel> {
public:
    /// A libssh call on the channel, which is repeated while it returns SSH_AGAIN.
    using Call = std::function<int(ssh_channel)>;

    /// Opens a channel with `opener`, from any strand.
    static Task<std::shared_ptr<LibsshChannel>> open(TransportPtr transport, ChannelOptions options, Call opener);
    /// Accepts a channel that the server opens, from the transport's `ChannelAcceptor`. Null when that fails.
    static ChannelPtr accept(TransportPtr transport, ssh_session session, ssh_message request);

    LibsshChannel(TransportPtr transport, ChannelOptions options);

    /// Makes a request and waits for its answer, from any strand.
    Task<void> request(Call function);

    Task<size_t> read(std::span<char> buffer) override;
    Task<void> write(std::string_view data) override;
    Task<void> send_eof() override;
    void close() override;
    Strand strand() const override { return transport_->strand(); }
    Task<void> resize(uint32_t columns, uint32_t rows) override;
    Task<ChannelExit> wait_closed() override;
    Task<ChannelExit> wait_exit() override;
    ChannelExit exit_so_far() const override;
    Task<void> send_signal(std::string signal) override;

private:
    struct Inbox {
        ByteQueue bytes;
        bool stalled = false;  ///< The server is held back until the reader has caught up.
        bool at_end = false;
        bool closed = false;
        std::optional<CoreError> lost;
        ChannelExit exit;
    };

    bool attach(ssh_session session);
    std::shared_ptr<LibsshChannel> start(Call opener);
    Async<> serve(Call opener);
    Task<void> live(Call opener);
    Task<void> keep_window_open();
    Result<void> open_window();
    Task<void> retire();
    Task<void> write_on_strand(std::string_view data);
    Task<void> queue_input(std::string_view data);
    Async<> send_input();
    Task<void> resize_on_strand(uint32_t columns, uint32_t rows);
    Task<void> complete(Call function);
    bool is_usable() const { return raw_ && !closing_ && !closed_by_server_; }
    size_t inbox_limit() const { return options_.window / 4; }
    /// The window is topped up each time so much of it has been used.
    size_t window_step() const { return options_.window / 8; }

    size_t on_data(std::string_view buffered, bool is_error_output);
    void announce_data();
    void on_end(bool closed);
    void begin_closing();
    void on_exit(std::optional<uint32_t> status, std::optional<uint32_t> signal);

    const TransportPtr transport_;
    const ChannelOptions options_;
    Semaphore writing_;
    Event open_answered_;
    Result<void> open_outcome_;

    Condition inbox_changed_;
    Inbox inbox_;  ///< Guarded by `inbox_changed_`.

    // On the transport's strand. `chores_` is notified when the job has something to do.
    Condition chores_;
    ssh_channel raw_ = nullptr;
    ssh_channel_callbacks_struct callbacks_{};
    std::array<size_t, 2> ballast_{};  ///< In libssh's buffers for standard output and standard error.
    size_t window_used_ = 0;
    size_t requests_waiting_ = 0;
    bool window_due_ = true;
    bool announcing_ = false;
    bool closing_ = false;
    bool closed_by_server_ = false;
    bool counted_closing_ = false;

    // A terminal's input, on the transport's strand. A write that waited for the server's window would hold up the
    // pane's every later command, a resize too; so it waits here, up to a bound.
    ByteQueue input_;
    bool sending_input_ = false;
    std::optional<CoreError> input_failure_;
    std::chrono::steady_clock::time_point input_moved_;  ///< When the server last took some, or the wait began.
    Condition input_taken_;
};

}  // namespace tessaron::ssh
