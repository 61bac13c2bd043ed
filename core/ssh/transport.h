#pragma once

#include <functional>
#include <memory>

#include <libssh/libssh.h>

#include "base/condition.h"
#include "base/semaphore.h"
#include "net/socket_stream.h"

namespace tessaron::ssh {

/// One libssh session, non-blocking, driven from one lane. Private to this library.
///
/// Every libssh call goes through `call` or `complete`, since any of them may read the socket and so deliver what
/// others wait for. The transport lives until it has ended, so its owner must `abort` or `disconnect` it.
class Transport : public std::enable_shared_from_this<Transport> {
public:
    /// A libssh call, which is never made once the transport has ended.
    using Call = std::function<int(ssh_session)>;
    /// Tells whether it has accepted a channel that the server opens. It runs inside libssh.
    using ChannelAcceptor = std::function<bool(ssh_session, ssh_message)>;

    static Result<std::shared_ptr<Transport>> create(net::SocketStream stream);
    explicit Transport(net::SocketStream::Socket socket);
    ~Transport();

    // From any strand.

    const Strand& strand() const { return strand_; }
    bool has_ended() const { return ended_.is_set(); }
    Task<void> wait_ended() { return ended_.wait(); }
    /// Why it has ended; only valid once it has.
    const CoreError& end_reason() const { return *end_reason_; }

    /// Ends the connection soon, without a word to the server.
    void abort();
    /// Ends it with a disconnect message, if that can be sent within `limit`.
    Async<> disconnect(std::string description, Duration limit);
    /// Makes a global request. libssh has room for one, so they queue, and one that is cancelled still runs.
    Task<void> global_request(Call request);

    // On the strand only.

    /// The key exchange. The session's options must have been set.
    Task<void> handshake();
    /// Begins the life after login.
    void establish(ChannelAcceptor acceptor);

    /// Makes one call and gives what it returned.
    Result<int> call(const Call& function);
    /// Repeats the call, as the connection makes progress, while it returns `again`.
    Task<int> repeat(Call function, int again);
    /// `repeat` for the calls that return SSH_OK, SSH_AGAIN or SSH_ERROR.
    Task<void> complete(Call function);
    /// What libssh says about the call that has just failed.
    CoreError last_error() const;

    /// True while the socket has not taken all that was written. More would only pile up.
    bool is_congested() const;
    /// When the server last sent something.
    std::chrono::steady_clock::time_point last_heard() const { return last_heard_; }
    /// Has the repeated calls made again, because something besides traffic may have changed their outcome.
    void wake();
    void end(CoreError reason);
    /// `end` for libssh's callbacks: it takes effect when libssh has returned.
    void condemn(CoreError reason) { fault_ = std::move(reason); }
    /// Channels announce their coming (1) and going (-1), so that a server cannot open them without bound.
    void count_channel(int change) { channels_ += change; }
    /// Session channels announce when their close begins (1) and when both sides have closed them (-1).
    void count_closing(int change);
    /// Waits, at most `limit`, until no session channel is half closed.
    Task<void> wait_for_closings(Duration limit);

private:
    using Socket = net::SocketStream::Socket;

    static int on_message(ssh_session session, ssh_message message, void* self);
    uint64_t traffic() const { return counter_.in_bytes + counter_.out_bytes; }
    void pump();
    bool poll();
    void settle();
    void watch(Socket::wait_type event, bool& watching);
    Task<void> say_goodbye(std::string description);
    void forget_lent_socket_if_closed();
    void release_session();

    const Strand strand_;
    Socket socket_;
    platform::NativeHandle lent_socket_ = platform::no_handle;  ///< Ours to close, unless forgotten.
    ssh_session session_;
    ssh_event event_;
    ssh_counter_struct counter_{};
    ssh_counter_struct settled_{};  ///< The counter as `settle` last saw it.
    ssh_counter_struct packets_{};
    uint64_t packets_sent_ = 0;  ///< How many had been written when the socket last had taken them all.
    int channels_ = 0;
    int closings_ = 0;
    std::chrono::steady_clock::time_point last_heard_;
    bool started_ = false;
    bool said_goodbye_ = false;
    bool watching_input_ = false;
    bool watching_output_ = false;
    ChannelAcceptor acceptor_;  ///< Set once logged in.
    Semaphore global_requests_;

    Condition progressed_;
    uint64_t progress_ = 0;
    std::optional<CoreError> fault_;
    std::optional<CoreError> end_reason_;
    Event ended_;
};

using TransportPtr = std::shared_ptr<Transport>;

}  // namespace tessaron::ssh
