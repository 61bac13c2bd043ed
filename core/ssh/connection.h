#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "base/semaphore.h"
#include "ssh/channel.h"
#include "ssh/limits.h"

namespace tessaron::ssh {

class Hop;
/// The jump hosts in the order they are passed, and then the target.
using Route = std::vector<std::unique_ptr<Hop>>;

struct ShellOptions {
    std::string term_type = "xterm-256color";
    uint32_t columns = 80;  ///< Raised to at least 20.
    uint32_t rows = 24;     ///< Raised to at least 5.
};

/// How many bytes a server may send ahead of the reader, unless the opener chooses otherwise.
inline constexpr uint32_t default_window = 2 * 1024 * 1024;

/// Is handed each connection that arrives at a remote forward. It must not block.
using ForwardHandler = std::function<void(ChannelPtr)>;

/// A logged-in SSH connection with the jump hosts it runs through, usable from any strand. It sends its own
/// keep-alives. Dropping it ends the connection and its channels without a word to the server.
class Connection {
public:
    /// Made by `Connector`.
    Connection(Route route, Limits limits);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    /// A login shell on a pseudo-terminal, with the agent forwarded when the host asks for that.
    Task<ChannelPtr> open_shell_channel(ShellOptions options);
    /// A running command; see exec.h. Reading gives its standard output.
    /// `timeout_text` says what was being opened when the time runs out.
    Task<ChannelPtr> open_exec_channel(std::string command,
                                       std::string_view timeout_text = "opening exec channel timed out");

    // The calls from here to `cancel_remote_forward` have no time limit of their own: wrap them in `with_timeout`.

    /// A running subsystem, such as "sftp". A fast link with a long round trip needs a large window.
    Task<ChannelPtr> open_subsystem(std::string name, uint32_t window = default_window);
    /// A TCP connection that the server makes.
    Task<ChannelPtr> open_direct_tcpip(std::string host, uint16_t port, std::string origin_host, uint16_t origin_port);

    /// Has the server listen, and gives the port: a free one when `port` is 0. An endpoint that is already forwarded
    /// fails with the code `address_in_use`. A request that fails or is cancelled leaves nothing behind.
    Task<uint16_t> request_remote_forward(std::string address, uint16_t port, ForwardHandler handler);
    /// The handler is dropped at once, whatever the server answers.
    Task<void> cancel_remote_forward(std::string address, uint16_t port);

    /// Where the connection does its work. A job that only moves bytes to and from a channel is best started there:
    /// handing each piece to another thread costs more than moving it.
    Strand strand() const;

    /// False once the connection has been disconnected, has dropped, or has let its keep-alives go unanswered.
    bool is_alive() const;
    /// Waits until that is so.
    Task<void> wait_ended() const;
    /// Why it is no longer alive; nothing while it is.
    std::optional<CoreError> end_reason() const;

    /// Whether the server has refused a session channel while the connection stayed up: it allows few at a time,
    /// perhaps only one, and a channel that is kept open may leave none for anything else.
    bool refuses_channels() const { return refused_channel_; }
    /// Says so, for what has been learnt of the server otherwise.
    void note_refused_channel() { refused_channel_ = true; }

    /// Held by the sweep that confirms a stop of a carried command, so that the stops of many calls at once take
    /// one of the server's channels at a time, and leave the others to the calls that follow.
    Semaphore& sweeps() { return sweeps_; }

    /// Cancels the remaining remote forwards, then takes leave of the server and its jump hosts. Each step has a time
    /// limit, and afterwards the connection is over whatever the peers did. Runs even in a cancelled task.
    Async<> disconnect();

private:
    Hop& target() const { return *route_.back(); }
    Task<void> listen(std::string address, uint16_t port, ForwardHandler handler);

    const Route route_;
    const Limits limits_;
    std::atomic<bool> refused_channel_ = false;
    Semaphore sweeps_;
};

using ConnectionPtr = std::shared_ptr<Connection>;

}  // namespace tessaron::ssh
