#include "ssh/transport.h"

#include <libssh/server.h>
#include <boost/asio/post.hpp>

#include "base/async.h"
#include "base/lane.h"
#include "base/utf8.h"
#include "platform/socket.h"

namespace tessaron::ssh {
namespace {

/// libssh reads 4 KiB a poll. After so many, the other work of the strand gets its turn.
constexpr int polls_per_turn = 64;
/// Our own writes wait for the socket, but libssh answers a server that asks and asks and never reads.
constexpr uint64_t most_unsent_packets = 100'000;
constexpr int most_channels = 8192;
constexpr size_t longest_library_text = 300;
/// A server may send other lines before its version line; libssh cuts each at 128 bytes but takes any number.
constexpr uint64_t most_bytes_before_version = 1024 * 128;

CoreError closed_by_us() {
    return CoreError("SSH connection closed", std::make_error_code(std::errc::not_connected));
}

}  // namespace

Transport::Transport(Socket socket)
    : strand_(socket.get_executor()), socket_(std::move(socket)), session_(ssh_new()), event_(ssh_event_new()) {}

Transport::~Transport() {
    release_session();
}

Result<TransportPtr> Transport::create(net::SocketStream stream) {
    auto self = std::make_shared<Transport>(TRY(std::move(stream).release_to(next_lane())));
    if (!self->session_ || !self->event_) return fail(std::make_error_code(std::errc::not_enough_memory));
    // libssh closes its descriptor after some endings and not after others, so it never gets the one Asio watches.
    self->lent_socket_ = TRY(platform::lend_socket(self->socket_.native_handle()));
    ssh_options_set(self->session_, SSH_OPTIONS_FD, &self->lent_socket_);
    ssh_set_blocking(self->session_, 0);
    ssh_set_counters(self->session_, &self->counter_, &self->packets_);
    ssh_set_message_callback(self->session_, on_message, self.get());
    return self;
}

Task<void> Transport::handshake() {
    return complete([this](ssh_session session) {
        const int outcome = ssh_connect(session);
        // libssh has made the socket blocking.
        boost::system::error_code ignored;
        socket_.native_non_blocking(true, ignored);
        if (!std::exchange(started_, true)) ssh_event_add_session(event_, session);
        return outcome;
    });
}

void Transport::establish(ChannelAcceptor acceptor) {
    if (session_) acceptor_ = std::move(acceptor);
}

int Transport::on_message(ssh_session session, ssh_message message, void* self) {
    constexpr int handled = 0;
    constexpr int refuse = 1;
    const Transport& transport = *static_cast<Transport*>(self);
    if (!transport.acceptor_ || ssh_message_type(message) != SSH_REQUEST_CHANNEL_OPEN) return refuse;
    return transport.channels_ < most_channels && transport.acceptor_(session, message) ? handled : refuse;
}

Result<int> Transport::call(const Call& function) {
    if (!session_) return fail(end_reason());
    const int outcome = function(session_);
    settle();
    if (!session_) return fail(end_reason());
    return outcome;
}

Task<int> Transport::repeat(Call function, int again) {
    CO_TRY(co_await check_cancelled());
    for (;;) {
        // Progress that the call makes itself counts too: what it waits for may have come after it looked.
        const uint64_t before = progress_;
        const int outcome = CO_TRY(call(function));
        if (outcome != again) co_return outcome;
        if (progress_ != before) CO_TRY(co_await yield_now());
        CO_TRY(co_await progressed_.wait_until([&] { return progress_ != before; }));
    }
}

Task<void> Transport::complete(Call function) {
    const int outcome = CO_TRY(co_await repeat(std::move(function), SSH_AGAIN));
    if (outcome != SSH_OK) co_return fail(last_error());
    co_return ok();
}

Task<void> Transport::global_request(Call request) {
    CO_TRY(co_await check_cancelled());
    const auto outcome = std::make_shared<Result<void>>();
    const Job job = Job::start(strand_, [self = shared_from_this(), request, outcome]() -> Async<> {
        const auto turn = co_await self->global_requests_.acquire();
        *outcome = co_await self->complete(request);
    });
    CO_TRY(co_await job.wait());
    co_return *outcome;
}

CoreError Transport::last_error() const {
    const std::string_view said = session_ ? ssh_get_error(session_) : "";
    if (said.empty()) return CoreError("the SSH library gave no reason");
    // libssh's words for the end of the stream: the text of errno 0, or of its own flag.
    if (said == "Socket error: Success" || said == "Socket error: disconnected") {
        return CoreError("the server closed the connection");
    }
    // libssh's texts quote what the server sent: its banner, its disconnect message, its refusals.
    return CoreError(peer_text(said, longest_library_text));
}

bool Transport::is_congested() const {
    return ssh_get_status(session_) & SSH_WRITE_PENDING;
}

void Transport::count_closing(int change) {
    closings_ += change;
    if (closings_ == 0) wake();
}

Task<void> Transport::wait_for_closings(Duration limit) {
    if (closings_ == 0) co_return ok();
    const auto settled = co_await with_timeout(limit, progressed_.wait_until([this] { return closings_ == 0; }));
    co_return settled || settled.error().code() == std::errc::timed_out ? ok() : settled;
}

void Transport::wake() {
    ++progress_;
    progressed_.notify_all();
}

void Transport::pump() {
    if (!session_) return;
    for (int polls = 0; polls < polls_per_turn && poll();) ++polls;
    settle();
}

/// Tells whether it is worth doing again.
bool Transport::poll() {
    const uint64_t before = traffic();
    return ssh_event_dopoll(event_, 0) != SSH_ERROR && traffic() != before && !fault_ &&
           !(ssh_get_status(session_) & SSH_CLOSED_ERROR);
}

/// Acts on whatever libssh has just done.
void Transport::settle() {
    if (fault_) return end(*fault_);
    if (!started_) return;
    if (ssh_get_status(session_) & (SSH_CLOSED | SSH_CLOSED_ERROR)) {
        return end(acceptor_ ? last_error().context("SSH connection lost") : last_error());
    }
    if (!acceptor_ && counter_.in_bytes > most_bytes_before_version && !ssh_get_serverbanner(session_)) {
        return end(CoreError("the server sent more than 1024 lines before its SSH version line"));
    }
    if (!is_congested()) packets_sent_ = packets_.out_packets;
    if (packets_.out_packets - packets_sent_ > most_unsent_packets) {
        return end(CoreError("the SSH server does not read our answers"));
    }
    const ssh_counter_struct before = std::exchange(settled_, counter_);
    if (counter_.in_bytes != before.in_bytes) last_heard_ = std::chrono::steady_clock::now();
    if (traffic() != before.in_bytes + before.out_bytes) wake();
    watch(Socket::wait_read, watching_input_);
    if (is_congested()) watch(Socket::wait_write, watching_output_);
}

void Transport::watch(Socket::wait_type event, bool& watching) {
    if (std::exchange(watching, true)) return;
    socket_.async_wait(event, [self = shared_from_this(), &watching](const auto& error) {
        watching = false;
        error ? self->end(CoreError(error)) : self->pump();
    });
}

void Transport::abort() {
    asio::post(strand_, [self = shared_from_this()] { self->end(closed_by_us()); });
}

Async<> Transport::disconnect(std::string description, Duration limit) {
    const auto leave = [&]() -> Task<void> {
        std::ignore = co_await with_timeout(limit, say_goodbye(description));
        end(closed_by_us());
        co_return ok();
    };
    std::ignore = co_await run_on(strand_, leave());
}

Task<void> Transport::say_goodbye(std::string description) {
    return complete([this, description](ssh_session session) {
        if (is_congested()) return SSH_AGAIN;
        // libssh writes only when a poll has told it, since its last write, that it may.
        const uint64_t written = counter_.out_bytes;
        ssh_event_dopoll(event_, 0);
        if (is_congested() || counter_.out_bytes != written) return SSH_AGAIN;
        ssh_event_remove_session(event_, session);
        ssh_session_set_disconnect_message(session, description.c_str());
        forget_lent_socket_if_closed();
        said_goodbye_ = true;
        ssh_disconnect(session);
        condemn(closed_by_us());
        return SSH_OK;
    });
}

void Transport::end(CoreError reason) {
    if (!session_) return;
    end_reason_ = std::move(reason);
    release_session();
    acceptor_ = nullptr;
    ended_.set();
    wake();
}

/// libssh closes the descriptor it was lent when the connection drops, and forgets it then; at other endings it keeps
/// it open until the session is freed. Once closed, its number may be another thread's already.
void Transport::forget_lent_socket_if_closed() {
    if (started_ && ssh_get_fd(session_) != lent_socket_) lent_socket_ = platform::no_handle;
}

void Transport::release_session() {
    // Once the handshake has begun, the descriptor is libssh's: it closes it as the connection drops, or else as the
    // session is freed. Closed here as well, it could be another thread's file by then.
    if (session_ && !said_goodbye_ && started_) lent_socket_ = platform::no_handle;
    ssh_event_free(std::exchange(event_, nullptr));
    ssh_free(std::exchange(session_, nullptr));
    if (!socket_.is_open()) return;
    const platform::NativeHandle lent = std::exchange(lent_socket_, platform::no_handle);
    if (said_goodbye_) {
        // The goodbye forgets the descriptor as well, so whether a failed write closed it only the number can tell.
        platform::reclaim_socket(socket_.native_handle(), lent);
    } else {
        const platform::Handle closing(lent);
    }
    boost::system::error_code ignored;
    socket_.close(ignored);
}

}  // namespace tessaron::ssh
