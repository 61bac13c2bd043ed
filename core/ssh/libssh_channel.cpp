#include "ssh/libssh_channel.h"

#include <boost/asio/defer.hpp>
#include <boost/asio/post.hpp>

#include "base/async.h"

namespace tessaron::ssh {
namespace {

/// Ballast is thrown out in pieces of this size.
constexpr size_t discard_step = 128 * 1024;
/// So much is written before the other channels get their turn.
constexpr size_t write_step = 256 * 1024;
/// What libssh may grant beyond our window, with room to spare.
constexpr size_t window_slack = 4 * 1024 * 1024;
/// How long a new channel waits for the ones that are closing.
constexpr Duration closings_limit = 2s;
/// The input that may wait for a terminal's server, and how long a write may wait for room among it.
constexpr size_t most_waiting_input = 1024 * 1024;
constexpr Duration input_room_limit = 3s;

/// The numbers that Linux gives the signals of RFC 4254; 127 for any other, which makes the exit code 255.
uint32_t signal_number(std::string_view name) {
    constexpr std::string_view names[] = {"HUP",  "INT",  "QUIT", "ILL",  "TRAP", "ABRT", "BUS", "FPE",
                                          "KILL", "USR1", "SEGV", "USR2", "PIPE", "ALRM", "TERM"};
    const auto found = std::ranges::find(names, name);
    return found == std::end(names) ? 127 : found - std::begin(names) + 1;
}

void keep_error_output(ChannelExit& exit, std::string_view bytes) {
    const size_t room = exec_output_limit - exit.error_output.size();
    exit.error_output += bytes.substr(0, room);
    exit.error_output_cut |= bytes.size() > room;
}

Failure channel_closed() {
    return fail(CoreError("SSH channel closed", std::make_error_code(std::errc::broken_pipe)));
}

/// Where bytes are read only to be forgotten; all but its first pages stay untouched. Each thread keeps its own for
/// good, rather than taking a window's worth of memory at every refill and giving it back.
char* discard_space(size_t size) {
    thread_local std::unique_ptr<char[]> space;
    thread_local size_t space_size = 0;
    if (space_size < size) {
        space = std::make_unique_for_overwrite<char[]>(size);
        space_size = size;
    }
    return space.get();
}

LibsshChannel& owner(void* pointer) {
    return *static_cast<LibsshChannel*>(pointer);
}

}  // namespace

LibsshChannel::LibsshChannel(TransportPtr transport, ChannelOptions options)
    : transport_(std::move(transport)), options_(options) {}

Task<std::shared_ptr<LibsshChannel>> LibsshChannel::open(TransportPtr transport, ChannelOptions options, Call opener) {
    auto channel = std::make_shared<LibsshChannel>(std::move(transport), options)->start(std::move(opener));
    CO_TRY(co_await channel->open_answered_.wait());
    CO_TRY(channel->open_outcome_);
    co_return channel;
}

ChannelPtr LibsshChannel::accept(TransportPtr transport, ssh_session session, ssh_message request) {
    const auto channel = std::make_shared<LibsshChannel>(std::move(transport), ChannelOptions{});
    if (!channel->attach(session)) return nullptr;
    const int accepted = ssh_message_channel_request_open_reply_accept_channel(request, channel->raw_);
    return channel->start([accepted](ssh_channel) { return accepted; });
}

bool LibsshChannel::attach(ssh_session session) {
    callbacks_ = {
        .size = sizeof(callbacks_),
        .userdata = this,
        .channel_data_function =
            [](ssh_session, ssh_channel, void* data, uint32_t size, int is_error_output, void* self) {
                return static_cast<int>(owner(self).on_data({static_cast<char*>(data), size}, is_error_output));
            },
        .channel_eof_function = [](ssh_session, ssh_channel, void* self) { owner(self).on_end(false); },
        .channel_close_function = [](ssh_session, ssh_channel, void* self) { owner(self).on_end(true); },
        .channel_exit_status_function = [](ssh_session, ssh_channel, int status,
                                           void* self) { owner(self).on_exit(status, {}); },
        .channel_exit_signal_function = [](ssh_session, ssh_channel, const char* name, int, const char*, const char*,
                                           void* self) { owner(self).on_exit({}, signal_number(name)); },
    };
    raw_ = ssh_channel_new(session);
    return raw_ && ssh_set_channel_callbacks(raw_, &callbacks_) == SSH_OK;
}

/// Starts the job, which keeps the channel alive, and gives the user's pointer, which closes it when dropped.
std::shared_ptr<LibsshChannel> LibsshChannel::start(Call opener) {
    const auto self = shared_from_this();
    Job::start(transport_->strand(), [self, opener] { return self->serve(opener); });
    return {this, [self](LibsshChannel*) { self->close(); }};
}

Async<> LibsshChannel::serve(Call opener) {
    transport_->count_channel(1);
    std::ignore = co_await until(transport_->wait_ended(), live(std::move(opener)));
    transport_->count_channel(-1);
    if (!transport_->has_ended()) co_return;
    if (!open_answered_.is_set()) open_outcome_ = fail(transport_->end_reason());
    open_answered_.set();
    inbox_changed_.update([this] { inbox_.lost = transport_->end_reason(); });
}

Task<void> LibsshChannel::live(Call opener) {
    // Dropbear refuses, or closes at once, a session channel that opens while another is between the two closes.
    if (options_.is_session) CO_TRY(co_await transport_->wait_for_closings(closings_limit));
    // The open is seen through even when nobody waits for it any more, or the server would keep the channel.
    const Result<void> opened = co_await transport_->complete(
        [&](ssh_session session) { return raw_ || attach(session) ? opener(raw_) : SSH_ERROR; });
    if (transport_->has_ended()) co_return opened;
    open_outcome_ = opened;
    open_answered_.set();
    if (opened) {
        CO_TRY(co_await keep_window_open());
        CO_TRY(co_await retire());
        // A quick command's close arrives together with the answer to its request, which lives in libssh's channel.
        CO_TRY(co_await chores_.wait_until([this] { return requests_waiting_ == 0; }));
    }
    CO_TRY(transport_->call([this](ssh_session) {
        ssh_remove_channel_callbacks(raw_, &callbacks_);
        ssh_channel_free(std::exchange(raw_, nullptr));
        return SSH_OK;
    }));
    if (std::exchange(counted_closing_, false)) transport_->count_closing(-1);
    co_return ok();
}

Task<void> LibsshChannel::keep_window_open() {
    // At least once: libssh would enlarge its small first window by itself, perhaps after our close.
    do {
        CO_TRY(open_window());
        CO_TRY(co_await chores_.wait_until([this] { return window_due_ || !is_usable(); }));
    } while (is_usable());
    co_return ok();
}

/// Throws the ballast out and lets the server send a whole window, unless the reader is behind.
Result<void> LibsshChannel::open_window() {
    window_due_ = false;
    if (closed_by_server_ || inbox_changed_.read([this] { return inbox_.stalled; })) return ok();
    window_used_ = 0;
    // The only way to choose a window is to ask for that many bytes.
    char* const scratch = discard_space(options_.window);
    const auto discard = [&](bool is_error_output, size_t most) {
        const int count = ssh_channel_read_timeout(raw_, scratch, most, is_error_output, 0);
        if (count > 0) ballast_[is_error_output] -= count;
        return count > 0;
    };
    TRY(transport_->call([&](ssh_session) {
        for (const bool is_error_output : {false, true}) {
            const size_t& left = ballast_[is_error_output];
            while (left > 0 && discard(is_error_output, std::min({left, discard_step, size_t{options_.window}}))) {
            }
        }
        discard(false, options_.window);
        return SSH_OK;
    }));
    return ok();
}

/// libssh must go on handing us the channel's data until the server has closed its side too.
Task<void> LibsshChannel::retire() {
    transport_->wake();
    if (options_.is_terminal && !closed_by_server_) {
        // Other servers hang a closed terminal up themselves. Dropbear keeps its shell until the connection ends.
        CO_TRY(transport_->call([this](ssh_session session) {
            const bool is_dropbear = std::string_view(ssh_get_serverbanner(session)).contains("dropbear");
            return is_dropbear ? ssh_channel_request_send_signal(raw_, "HUP") : SSH_OK;
        }));
    }
    CO_TRY(co_await transport_->repeat([this](ssh_session) { return ssh_channel_close(raw_); }, SSH_AGAIN));
    const auto closed = [this] { return closed_by_server_; };
    const Result<void> answered = co_await with_timeout(closings_limit, chores_.wait_until(closed));
    if (answered || answered.error().code() != std::errc::timed_out) co_return answered;
    // A server that never answers a close would otherwise hold back every session channel after this one.
    if (std::exchange(counted_closing_, false)) transport_->count_closing(-1);
    co_return co_await chores_.wait_until(closed);
}

/// Is shown all that libssh has buffered, and tells how much of that it may forget.
size_t LibsshChannel::on_data(std::string_view buffered, bool is_error_output) {
    size_t& ballast = ballast_[is_error_output];
    const std::string_view fresh = buffered.substr(ballast);
    bool overrun = buffered.size() > options_.window + window_slack;
    const bool hold = inbox_changed_.read([&] {
        if (inbox_.closed) return true;  // no window may follow our close: the server may have forgotten the channel
        if (!is_error_output || options_.error_output == ErrorOutput::merge) {
            inbox_.bytes.push(fresh);
        } else if (options_.error_output == ErrorOutput::keep) {
            keep_error_output(inbox_.exit, fresh);
        }
        overrun |= inbox_.bytes.size() > 4 * (options_.window + window_slack);
        return inbox_.stalled |= inbox_.bytes.size() > inbox_limit();
    });
    announce_data();
    if (overrun) transport_->condemn(CoreError("the SSH server sent more than a channel's window allows"));

    window_used_ += fresh.size();
    if (!hold && window_used_ >= window_step() && !std::exchange(window_due_, true)) chores_.notify_all();
    ballast = hold ? buffered.size() : 0;
    return buffered.size() - ballast;
}

/// Wakes the reader once for all that this turn of the strand brings: waking a thread costs more than a packet.
void LibsshChannel::announce_data() {
    if (std::exchange(announcing_, true)) return;
    asio::defer(transport_->strand(), [self = shared_from_this()] {
        self->announcing_ = false;
        self->inbox_changed_.notify_all();
    });
}

void LibsshChannel::on_end(bool closed) {
    inbox_changed_.update([&] {
        inbox_.at_end = true;
        inbox_.closed |= closed;
    });
    if (!closed) return;
    closed_by_server_ = true;
    begin_closing();
    chores_.notify_all();
}

void LibsshChannel::begin_closing() {
    if (options_.is_session && !std::exchange(counted_closing_, true)) transport_->count_closing(1);
}

void LibsshChannel::on_exit(std::optional<uint32_t> status, std::optional<uint32_t> signal) {
    inbox_changed_.update([&] {
        if (signal) inbox_.exit.signal = signal;
        if (status && (*status != 0 || !inbox_.exit.status)) inbox_.exit.status = status;
    });
}

Task<size_t> LibsshChannel::read(std::span<char> buffer) {
    Result<size_t> count;
    bool caught_up = false;
    CO_TRY(co_await inbox_changed_.wait_until([&] {
        if (inbox_.bytes.size() == 0) {
            if (!inbox_.at_end && inbox_.lost) count = fail(*inbox_.lost);
            return inbox_.at_end || inbox_.lost;
        }
        count = inbox_.bytes.pop(buffer);
        caught_up = inbox_.bytes.size() <= inbox_limit() / 2 && std::exchange(inbox_.stalled, false);
        return true;
    }));
    if (caught_up) {
        asio::post(transport_->strand(), [self = shared_from_this()] {
            self->window_due_ = true;
            self->chores_.notify_all();
        });
    }
    co_return count;
}

Task<void> LibsshChannel::write(std::string_view data) {
    if (options_.is_terminal) co_return co_await run_on(strand(), queue_input(data));
    const auto turn = CO_TRY(co_await writing_.acquire());
    if (co_await asio::this_coro::executor == strand()) co_return co_await write_on_strand(data);
    co_return co_await run_on(strand(), write_on_strand(data));
}

Task<void> LibsshChannel::write_on_strand(std::string_view data) {
    const auto write_some = [&](ssh_session) {
        if (!is_usable()) return SSH_ERROR;
        const size_t size = std::min({data.size(), write_step, size_t{ssh_channel_window_size(raw_)}});
        return size == 0 || transport_->is_congested() ? 0 : ssh_channel_write(raw_, data.data(), size);
    };
    while (!data.empty()) {
        const int count = CO_TRY(co_await transport_->repeat(write_some, 0));
        if (count < 0) co_return is_usable() ? fail(transport_->last_error()) : channel_closed();
        data.remove_prefix(count);
        if (!data.empty()) CO_TRY(co_await yield_now());
    }
    co_return ok();
}

Task<void> LibsshChannel::queue_input(std::string_view data) {
    const auto has_room = [this] { return input_failure_ || input_.size() < most_waiting_input; };
    if (!has_room()) {
        // Only while the server goes on taking some: one that has stopped gets no more, and nothing waits for it.
        const Duration left = input_room_limit - (std::chrono::steady_clock::now() - input_moved_);
        const Result<void> room = left > Duration::zero()
                                      ? co_await with_timeout(left, input_taken_.wait_until(has_room))
                                      : fail(CoreError("", std::make_error_code(std::errc::timed_out)));
        if (!room && room.error().code() == std::errc::timed_out) {
            co_return fail("the server has taken no input for {}s; {} bytes of it are waiting", input_room_limit / 1s,
                           input_.size());
        }
        CO_TRY(room);
    }
    if (input_failure_) co_return fail(*input_failure_);
    if (!is_usable()) co_return channel_closed();
    if (input_.size() == 0) input_moved_ = std::chrono::steady_clock::now();
    input_.push(data);
    if (!std::exchange(sending_input_, true)) {
        Job::start(strand(), [self = shared_from_this()] { return self->send_input(); });
    }
    co_return ok();
}

Async<> LibsshChannel::send_input() {
    constexpr size_t input_step = 32 * 1024;
    std::string piece;
    while (input_.size() > 0) {
        piece.resize(std::min(input_.size(), input_step));
        piece.resize(input_.pop(piece));
        if (const Result<void> written = co_await write_on_strand(piece); !written) {
            input_failure_ = written.error();
            input_ = {};
        }
        input_moved_ = std::chrono::steady_clock::now();
        input_taken_.notify_all();
    }
    sending_input_ = false;
}

Task<void> LibsshChannel::send_eof() {
    const auto turn = CO_TRY(co_await writing_.acquire());
    // On a channel that is closed the server has been told already.
    const auto send = [this](ssh_session) { return is_usable() ? ssh_channel_send_eof(raw_) : SSH_OK; };
    co_return co_await run_on(transport_->strand(), transport_->complete(send));
}

Task<void> LibsshChannel::request(Call function) {
    return run_on(transport_->strand(), complete(std::move(function)));
}

Task<void> LibsshChannel::complete(Call function) {
    ++requests_waiting_;
    const Result<void> outcome = co_await transport_->complete([&](ssh_session) {
        const bool can_be_answered = !closed_by_server_;
        const int answer = raw_ ? function(raw_) : SSH_ERROR;
        return answer == SSH_AGAIN && !can_be_answered ? SSH_ERROR : answer;
    });
    --requests_waiting_;
    chores_.notify_all();
    co_return outcome || (raw_ && !closed_by_server_) ? outcome : channel_closed();
}

Task<void> LibsshChannel::resize(uint32_t columns, uint32_t rows) {
    return run_on(transport_->strand(), resize_on_strand(columns, rows));
}

Task<void> LibsshChannel::resize_on_strand(uint32_t columns, uint32_t rows) {
    const auto change = [&](ssh_session) {
        return is_usable() ? ssh_channel_change_pty_size(raw_, static_cast<int>(columns), static_cast<int>(rows))
                           : SSH_ERROR;
    };
    if (!is_usable()) co_return channel_closed();
    const Result<void> changed = co_await transport_->complete(change);
    co_return changed || is_usable() ? changed : channel_closed();
}

void LibsshChannel::close() {
    inbox_changed_.update([this] {
        inbox_.bytes = {};
        inbox_.at_end = inbox_.closed = true;
    });
    asio::post(transport_->strand(), [self = shared_from_this()] {
        self->closing_ = true;
        if (self->raw_) self->begin_closing();
        self->chores_.notify_all();
    });
}

Task<ChannelExit> LibsshChannel::wait_closed() {
    Result<ChannelExit> exit;
    CO_TRY(co_await inbox_changed_.wait_until([&] {
        if (inbox_.closed) {
            exit = inbox_.exit;
        } else if (inbox_.lost) {
            exit = fail(*inbox_.lost);
        }
        return inbox_.closed || inbox_.lost;
    }));
    co_return exit;
}

Task<ChannelExit> LibsshChannel::wait_exit() {
    Result<ChannelExit> exit;
    CO_TRY(co_await inbox_changed_.wait_until([&] {
        const bool ended = inbox_.closed || inbox_.exit.status || inbox_.exit.signal;
        if (ended) {
            exit = inbox_.exit;
        } else if (inbox_.lost) {
            exit = fail(*inbox_.lost);
        }
        return ended || inbox_.lost;
    }));
    co_return exit;
}

ChannelExit LibsshChannel::exit_so_far() const {
    return inbox_changed_.read([this] { return inbox_.exit; });
}

Task<void> LibsshChannel::send_signal(std::string signal) {
    co_return co_await request(
        [signal](ssh_channel raw) { return ssh_channel_request_send_signal(raw, signal.c_str()); });
}

}  // namespace tessaron::ssh
