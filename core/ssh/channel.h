#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "net/duplex_stream.h"

namespace tessaron::ssh {

/// How a remote command or shell ended.
struct ChannelExit {
    std::optional<uint32_t> status;  ///< The last status other than 0 that the server reported, or else 0 or none.
    std::optional<uint32_t> signal;  ///< The number of the signal that killed it.
    std::string error_output;        ///< Of a command: the first `exec_output_limit` bytes of its standard error.
    bool error_output_cut = false;
};

inline constexpr size_t exec_output_limit = 10 * 1024 * 1024;

/// One channel of a connection, usable from any strand. What is not read holds the server back, and no other channel.
///
/// `read` gives what has arrived, then 0 after the server's end of file or our `close`, or an error when the connection
/// was lost first. Writes that overlap are sent one after the other. Dropping the channel closes it.
class Channel : public net::DuplexStream {
public:
    /// Where the connection runs. A busy reader or writer that runs there too saves a change of threads for each
    /// packet.
    virtual Strand strand() const = 0;

    /// Tells a shell's terminal its new size. The server does not answer, so this fails only where the request could
    /// not be sent, as on a channel that has closed.
    virtual Task<void> resize(uint32_t columns, uint32_t rows) = 0;

    /// Waits until either side has closed the channel, and fails when the connection is lost first. The exit status
    /// often follows the end of file, so a reader calls this afterwards, under a time limit.
    virtual Task<ChannelExit> wait_closed() = 0;

    /// Waits until the channel has closed or the server has said how the command ended: a server may say so and then
    /// keep the channel open.
    virtual Task<ChannelExit> wait_exit() = 0;

    /// What is known now of how the command ended, with its standard error so far.
    virtual ChannelExit exit_so_far() const = 0;

    /// Asks the server to send the remote command a signal, such as "TERM". Servers may ignore it.
    virtual Task<void> send_signal(std::string signal) = 0;
};

using ChannelPtr = std::shared_ptr<Channel>;

}  // namespace tessaron::ssh
