#include "ssh/exec.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/condition.h"
#include "base/scope_exit.h"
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
    Traces traces;                ///< What it announced of itself, for a sweep.
    std::string_view mark;        ///< Of a carried command, whose announcement is looked for as the output comes.
    Event heard;                  ///< Set once the announcement is taken off, or the output has ended without it.
    std::atomic<bool> announced = false;
};

/// Takes the announcement off the output, where it stands after what the login shell's start-up files may write. Its
/// mark is fresh for the call, so nothing else that was printed can be taken for it.
void take_announcement(Output& output, std::string_view mark) {
    if (mark.empty() || output.pid) return;
    const std::string_view bytes = output.bytes;
    const size_t at = bytes.find(mark);
    if (at == std::string_view::npos) return;
    const size_t digits = at + mark.size();
    const size_t end = bytes.find(mark.front(), digits);
    if (end == std::string_view::npos || end == digits || end - digits > 128) return;
    // The process id, its start, the inherited descriptor's name and the output's, each of which but the first may be
    // empty.
    std::string_view said = bytes.substr(digits, end - digits);
    const auto field = [&] {
        const size_t space = said.find(' ');
        const std::string_view taken = said.substr(0, space);
        said = space == std::string_view::npos ? std::string_view() : said.substr(space + 1);
        return taken;
    };
    const std::string_view number = field();
    if (number.empty() || number.size() > 20) return;
    uint64_t pid = 0;
    for (const char c : number) {
        if (c < '0' || c > '9') return;
        pid = pid * 10 + static_cast<uint64_t>(c - '0');
    }
    output.traces.start = field();
    output.traces.tag = field();
    output.traces.output = said;
    output.bytes.erase(at, end + 1 - at);
    output.pid = pid;
}

/// Reads to the end, keeping what `output` may hold, and says when a carried command has announced itself.
Task<void> read_output(Channel& channel, Output& output) {
    const auto piece = std::make_unique_for_overwrite<char[]>(piece_size);
    // Whatever ends the reading, nobody waits on for an announcement.
    const ScopeExit ended([&] { output.heard.set(); });
    for (;;) {
        const size_t count = CO_TRY(co_await channel.read({piece.get(), piece_size}));
        if (count == 0) co_return ok();
        const size_t room = exec_output_limit - output.bytes.size();
        output.bytes.append(piece.get(), std::min(count, room));
        output.cut |= count > room;
        if (!output.pid && !output.mark.empty()) {
            take_announcement(output, output.mark);
            if (output.pid) {
                output.announced = true;
                output.heard.set();
            }
        }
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

/// How long a carried command that was told to stop may take to end: TERM, a grace of about two seconds, then KILL.
constexpr Duration carried_stop_limit = 8s;

/// What a sweep found.
enum class Swept {
    stopped,      ///< Nothing of the call is left, and nothing that was left to the system since it began.
    unseen,       ///< Nothing of it is left that it could find, but the server gave it no way to look further.
    left,         ///< Something is left, or the sweep did not say.
    not_started,  ///< The server gave it no channel, or the connection is gone.
};

/// The sweep for `mark` on a channel of its own. It is believed only from its own last line and a clean exit: a process
/// of the account that writes into its output has not seen the words that it prints.
Task<Swept> run_sweep(Connection& connection, std::string_view mark, const Traces& traces) {
    const Sweep sweeping = sweep(mark, traces);
    bool started = false;
    const auto permit = co_await connection.sweeps().acquire();
    if (!permit) co_return Swept::not_started;
    const auto swept = co_await with_timeout(carried_stop_limit + stop_limit, [&]() -> Task<Swept> {
        // A server may refuse a channel opened right after another closed, and take one a moment later.
        auto opened = co_await connection.open_exec_channel(sweeping.line);
        if (!opened && connection.is_alive()) {
            CO_TRY(co_await sleep_for(500ms));
            opened = co_await connection.open_exec_channel(sweeping.line);
        }
        const ChannelPtr again = CO_TRY(std::move(opened));
        started = true;
        const ScopeExit closed([&] { again->close(); });
        CO_TRY(co_await again->write(sweeping.input));
        Output out;
        CO_TRY(co_await read_output(*again, out));
        const ChannelExit exit = CO_TRY(co_await again->wait_exit());
        if (exit.signal || exit.status.value_or(0) != 0) co_return Swept::left;
        std::string_view said = out.bytes;
        while (said.ends_with('\n') || said.ends_with('\r')) said.remove_suffix(1);
        said = said.substr(said.find_last_of('\n') == std::string_view::npos ? 0 : said.find_last_of('\n') + 1);
        if (said == sweeping.stopped) co_return Swept::stopped;
        if (said == sweeping.unseen) co_return Swept::unseen;
        co_return Swept::left;
    }());
    if (swept) co_return *swept;
    co_return started ? Swept::left : Swept::not_started;
}

/// Ends a command that is given up, so that it neither runs on unseen nor holds the session's channels. A carried
/// command is told so on its own standard input, and ends whole; one that was not told to go runs nothing. Any other
/// command gets a signal, which a server may ignore, and its channel closed. Tells whether the command is known to have
/// ended: a carried one that never started, or whose stop a sweep confirmed afterwards (or, where the server gives no
/// channel for that, whose output ended after the stop, when its text shows no way of leaving the call).
Task<bool> stop(Connection& connection, Channel& channel, Output& output, std::string_view mark, bool input_written,
                bool went, Leaving leaving) {
    const bool carried = !mark.empty();
    if (!carried) {
        std::ignore = co_await with_timeout(stop_limit, channel.send_signal("TERM"));
        channel.close();
        co_return false;
    }
    bool ended = !input_written;
    if (input_written) {
        // Once the shell has ended, a server may have closed the command's input, and the watcher with it: what the
        // command left behind holding its output is then not told, and its end proves nothing.
        const bool shell_ended = channel.exit_so_far().status || channel.exit_so_far().signal;
        const Result<void> told = co_await with_timeout(stop_limit, channel.write(stop_input));
        ended = told && !shell_ended && co_await with_timeout(carried_stop_limit, read_output(channel, output));
    }
    channel.close();
    // Nothing of a command that was not told to go has run.
    if (!went) co_return true;
    // What heard the stop may have been killed, and what let go of every trace of the call is not told: it is made once
    // more, and confirmed, on a channel of its own.
    const Result<Swept> swept = co_await run_sweep(connection, mark, output.traces);
    switch (swept.value_or(Swept::left)) {
        case Swept::stopped: co_return leaving != Leaving::unseen;
        case Swept::unseen: co_return leaving == Leaving::no;
        case Swept::left: co_return false;
        case Swept::not_started: co_return ended&& leaving == Leaving::no;
    }
    co_return false;
}

/// What is said of a command given up that did not end when told to, or could not be told.
constexpr std::string_view may_still_run =
    "it could not be confirmed stopped on the server and may still be running there";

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

/// A carried command that did not start, or whose text was cut on the way, ran in no part.
Result<void> check_carried(const ExecResult& result) {
    if (result.announced_pid && result.exit_code == cut_input_status && result.err.contains(cut_input_text)) {
        return fail("{} (something on the server read its standard input first), so nothing of it ran", cut_input_text);
    }
    return ok();
}

/// One run of a command, with what goes to its standard input.
struct Run {
    std::string line;
    std::string input;
    bool end_input = true;  ///< Whether the end of file follows the input.
    std::string mark;       ///< Of a carried command.
    Leaving leaving = Leaving::no;
    Duration limit;
    std::string timeout_text;
    std::string open_timeout_text;
    OnTimeout on_timeout = OnTimeout::fail;
};

Task<ExecStreams> run(ConnectionPtr connection, Run call) {
    const Stopwatch watch;
    // The open runs to its end, bounded by its own limit: a channel given up halfway may have started the command,
    // and is then closed in order, which a carried command takes as the end of its text before it ran any of it.
    const ChannelPtr channel =
        CO_TRY(co_await shielded(connection->open_exec_channel(std::move(call.line), call.open_timeout_text)));
    if (const Result<void> going_on = co_await check_cancelled(); !going_on) {
        channel->close();
        co_return fail(going_on.error());
    }
    const bool carried = !call.mark.empty();
    ExecStreams streams;
    Output output;
    output.mark = call.mark;
    ChannelExit exit;
    bool input_written = false;
    bool went = false;  // once anything of the command may have run
    const auto feed = [&]() -> Task<void> {
        if (!call.input.empty()) streams.input_written = co_await channel->write(call.input);
        if (streams.input_written && call.end_input) streams.input_written = co_await channel->send_eof();
        input_written = streams.input_written.has_value();
        if (!carried || !input_written) co_return ok();
        // The command starts only when told, once its shell has shown that it runs and has the whole text: a call
        // given up until then has run in no part. A shell that never announced itself is told nothing.
        CO_TRY(co_await output.heard.wait());
        if (!output.announced) co_return ok();
        CO_TRY(co_await check_cancelled());
        went = true;
        streams.input_written = co_await channel->write(go_input);
        co_return ok();
    };
    const Result<void> collected =
        co_await with_timeout(call.limit, when_both(feed(), collect(*channel, output, exit)), call.timeout_text);
    bool stopped = true;
    if (!collected) {
        // Cancelling the caller comes this way too.
        stopped = (co_await shielded(stop(*connection, *channel, output, call.mark, input_written, went, call.leaving)))
                      .value_or(false);
        const CoreError error = stopped ? collected.error()
                                        : CoreError(fmt::format("{}; {}", collected.error().message(), may_still_run),
                                                    collected.error().code());
        if (!timed_out(error, watch, call.limit)) co_return fail(error);
        exit = channel->exit_so_far();
        take_announcement(output, call.mark);
        if (call.on_timeout == OnTimeout::fail) co_return fail(timeout_error(error, output, exit));
    }
    take_announcement(output, call.mark);
    streams.result = result_of(output, exit);
    if (!collected) {
        streams.result.timed_out = true;
        if (!streams.result.err.empty() && !streams.result.err.ends_with('\n')) streams.result.err += '\n';
        streams.result.err +=
            fmt::format("[{}{}]", call.timeout_text, stopped ? "" : fmt::format("; {}", may_still_run));
    }
    if (carried) CO_TRY(check_carried(streams.result));
    streams.result.rtt_ms = watch.millis();
    co_return streams;
}

std::string timeout_text_of(Duration limit) {
    return fmt::format("remote command timed out after {}s", limit / 1s);
}

}  // namespace

Task<ExecResult> exec_command(ConnectionPtr connection, std::string command, Duration limit, OnTimeout on_timeout) {
    ExecStreams streams =
        CO_TRY(co_await run(std::move(connection), {.line = std::move(command),
                                                    .end_input = false,
                                                    .limit = limit,
                                                    .timeout_text = timeout_text_of(limit),
                                                    .open_timeout_text = "opening exec channel timed out",
                                                    .on_timeout = on_timeout}));
    co_return std::move(streams.result);
}

Task<ExecResult> exec_command(ConnectionPtr connection, CarriedCommand command, Duration limit, OnTimeout on_timeout) {
    ExecStreams streams =
        CO_TRY(co_await run(std::move(connection), {.line = std::move(command.line),
                                                    .input = std::move(command.input),
                                                    .end_input = false,
                                                    .mark = std::move(command.mark),
                                                    .leaving = command.leaving,
                                                    .limit = limit,
                                                    .timeout_text = timeout_text_of(limit),
                                                    .open_timeout_text = "opening exec channel timed out",
                                                    .on_timeout = on_timeout}));
    co_return std::move(streams.result);
}

Task<ExecStreams> exec_command_streams(ConnectionPtr connection, std::string command, std::string input, Duration limit,
                                       std::string timeout_text, std::string open_timeout_text) {
    return run(std::move(connection), {.line = std::move(command),
                                       .input = std::move(input),
                                       .limit = limit,
                                       .timeout_text = std::move(timeout_text),
                                       .open_timeout_text = std::move(open_timeout_text)});
}

Task<ExecStreams> exec_command_streams(ConnectionPtr connection, CarriedCommand command, Duration limit,
                                       std::string timeout_text, std::string open_timeout_text) {
    return run(std::move(connection), {.line = std::move(command.line),
                                       .input = std::move(command.input),
                                       .end_input = false,
                                       .mark = std::move(command.mark),
                                       .leaving = command.leaving,
                                       .limit = limit,
                                       .timeout_text = std::move(timeout_text),
                                       .open_timeout_text = std::move(open_timeout_text)});
}

}  // namespace tessaron::ssh
