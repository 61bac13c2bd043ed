#include "ssh/exec.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/utf8.h"

namespace tessaron::ssh {
namespace {

constexpr size_t piece_size = 64 * 1024;
constexpr std::string_view cut_mark = "\n[output truncated at 10 MiB limit]";
/// How long the signal to a command that is given up may take to go out.
constexpr Duration stop_limit = 2s;

/// Standard output as it has come so far.
struct Output {
    std::string bytes;
    bool cut = false;
    std::optional<uint64_t> pid;  ///< Of a command that announced itself, once its announcement is taken off.
};

/// Takes the announcement off the output, where it stands after what the login shell's start-up files may write.
void take_announcement(Output& output, const Announcement* announcement) {
    if (!announcement || output.pid) return;
    constexpr size_t longest_greeting = 64 << 10;
    const std::string_view bytes = output.bytes;
    const size_t at = bytes.substr(0, longest_greeting + announcement->mark.size()).find(announcement->mark);
    if (at == std::string_view::npos) return;
    const size_t digits = at + announcement->mark.size();
    const size_t end = bytes.find(announcement->mark.front(), digits);
    if (end == std::string_view::npos || end == digits || end - digits > 20) return;
    uint64_t pid = 0;
    for (const char c : bytes.substr(digits, end - digits)) {
        if (c < '0' || c > '9') return;
        pid = pid * 10 + static_cast<uint64_t>(c - '0');
    }
    output.bytes.erase(at, end + 1 - at);
    output.pid = pid;
}

/// Reads to the end, keeping what `output` may hold.
Task<void> read_output(Channel& channel, Output& output) {
    const auto piece = std::make_unique_for_overwrite<char[]>(piece_size);
    for (;;) {
        const size_t count = CO_TRY(co_await channel.read({piece.get(), piece_size}));
        if (count == 0) co_return ok();
        const size_t room = exec_output_limit - output.bytes.size();
        output.bytes.append(piece.get(), std::min(count, room));
        output.cut |= count > room;
    }
}

/// Until the end of file and the exit status, or the close: a server may send the first two and keep the channel.
Task<void> collect(Channel& channel, Output& output, ChannelExit& exit) {
    CO_TRY(co_await run_on(channel.strand(), read_output(channel, output)));
    exit = CO_TRY(co_await channel.wait_exit());
    co_return ok();
}

ExecResult result_of(Output& output, const ChannelExit& exit) {
    ExecResult result;
    result.announced_pid = output.pid;
    result.out = utf8_lossy(output.bytes);
    if (output.cut) result.out += cut_mark;
    result.out_bytes = std::move(output.bytes);
    result.err = utf8_lossy(exit.error_output);
    if (exit.error_output_cut) result.err += cut_mark;
    result.exit_code = exit.signal ? 128 + *exit.signal : exit.status.value_or(0);
    return result;
}

/// Ends a command that is given up, so that it neither runs on unseen nor holds the session's channels.
Task<void> stop(const ConnectionPtr& connection, Channel& channel, Output& output, const Announcement* announcement) {
    std::ignore = co_await with_timeout(stop_limit, channel.send_signal("TERM"));
    take_announcement(output, announcement);
    // Before the close, which a server may answer only once the command has ended, and which new channels wait for.
    if (output.pid) {
        std::ignore = co_await with_timeout(stop_limit,
                                            exec_command(connection, announcement->stop_line(*output.pid), stop_limit));
    }
    channel.close();
    co_return ok();
}

bool timed_out(const CoreError& error, const Stopwatch& watch, Duration limit) {
    return error.code() == std::errc::timed_out && watch.elapsed() >= limit;
}

/// The end of a stream, for an error text.
std::string last_of(std::string_view bytes) {
    constexpr size_t most = 16 * 1024;
    return utf8_lossy(bytes.substr(bytes.size() - std::min(bytes.size(), most)));
}

/// A time-out as an error that still tells what came.
CoreError timeout_error(const CoreError& error, const Output& output, const ChannelExit& exit) {
    std::string text = error.message();
    if (exit.signal) text += fmt::format("; killed by signal {}", *exit.signal);
    if (exit.status) text += fmt::format("; exit status {}", *exit.status);
    if (!output.bytes.empty()) text += fmt::format("\nstdout until then:\n{}", last_of(output.bytes));
    if (!exit.error_output.empty()) text += fmt::format("\nstderr until then:\n{}", last_of(exit.error_output));
    return CoreError(std::move(text), error.code());
}

}  // namespace

Task<ExecResult> exec_command(ConnectionPtr connection, std::string command, Duration limit, OnTimeout on_timeout,
                              const Announcement* announcement) {
    const Stopwatch watch;
    const ChannelPtr channel = CO_TRY(co_await connection->open_exec_channel(std::move(command)));
    Output output;
    ChannelExit exit;
    const std::string timeout_text = fmt::format("remote command timed out after {}s", limit / 1s);
    const Result<void> collected = co_await with_timeout(limit, collect(*channel, output, exit), timeout_text);
    if (!collected) {
        // Cancelling the caller comes this way too.
        co_await shielded(stop(connection, *channel, output, announcement));
        if (!timed_out(collected.error(), watch, limit)) co_return fail(collected.error());
        exit = channel->exit_so_far();
        if (on_timeout == OnTimeout::fail) co_return fail(timeout_error(collected.error(), output, exit));
    }
    take_announcement(output, announcement);
    ExecResult result = result_of(output, exit);
    if (!collected) {
        result.timed_out = true;
        if (!result.err.empty() && !result.err.ends_with('\n')) result.err += '\n';
        result.err += fmt::format("[{}]", timeout_text);
    }
    result.rtt_ms = watch.millis();
    co_return result;
}

Task<ExecStreams> exec_command_streams(ConnectionPtr connection, std::string command, std::string input, Duration limit,
                                       std::string timeout_text, std::string open_timeout_text,
                                       const Announcement* announcement) {
    const Stopwatch watch;
    const ChannelPtr channel = CO_TRY(co_await connection->open_exec_channel(std::move(command), open_timeout_text));
    ExecStreams streams;
    Output output;
    ChannelExit exit;
    const auto feed = [&]() -> Task<void> {
        streams.input_written = co_await channel->write(input);
        if (streams.input_written) streams.input_written = co_await channel->send_eof();
        co_return ok();
    };
    const Result<void> collected =
        co_await with_timeout(limit, when_both(feed(), collect(*channel, output, exit)), std::move(timeout_text));
    if (!collected) {
        co_await shielded(stop(connection, *channel, output, announcement));
        if (!timed_out(collected.error(), watch, limit)) co_return fail(collected.error());
        co_return fail(timeout_error(collected.error(), output, channel->exit_so_far()));
    }
    take_announcement(output, announcement);
    streams.result = result_of(output, exit);
    streams.result.rtt_ms = watch.millis();
    co_return streams;
}

}  // namespace tessaron::ssh
