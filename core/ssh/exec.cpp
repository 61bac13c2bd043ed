#include "ssh/exec.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/utf8.h"

namespace tessaron::ssh {
namespace {

constexpr size_t piece_size = 64 * 1024;

/// Reads to the end, and tells whether that was more than `output` may hold.
Task<bool> read_output(Channel& channel, std::string& output) {
    bool cut = false;
    const auto piece = std::make_unique_for_overwrite<char[]>(piece_size);
    for (;;) {
        const size_t count = CO_TRY(co_await channel.read({piece.get(), piece_size}));
        if (count == 0) co_return cut;
        const size_t room = exec_output_limit - output.size();
        output.append(piece.get(), std::min(count, room));
        cut |= count > room;
    }
}

Task<void> collect(Channel& channel, ExecResult& result) {
    std::string output;
    const bool cut = CO_TRY(co_await run_on(channel.strand(), read_output(channel, output)));
    const ChannelExit exit = CO_TRY(co_await channel.wait_closed());
    result.out = utf8_lossy(output);
    if (cut || exit.error_output_cut) result.out += "\n[output truncated at 10 MiB limit]";
    result.out_bytes = std::move(output);
    result.err = utf8_lossy(exit.error_output);
    result.exit_code = exit.signal ? 128 + *exit.signal : exit.status.value_or(0);
    co_return ok();
}

}  // namespace

Task<ExecResult> exec_command(ConnectionPtr connection, std::string command, Duration limit) {
    const Stopwatch watch;
    const ChannelPtr channel = CO_TRY(co_await connection->open_exec_channel(std::move(command)));
    ExecResult result;
    CO_TRY(co_await with_timeout(limit, collect(*channel, result),
                                 fmt::format("remote command timed out after {}s", limit / 1s)));
    result.rtt_ms = watch.millis();
    co_return result;
}

Task<ExecStreams> exec_command_streams(ConnectionPtr connection, std::string command, std::string input, Duration limit,
                                       std::string timeout_text, std::string open_timeout_text) {
    const Stopwatch watch;
    const ChannelPtr channel = CO_TRY(co_await connection->open_exec_channel(std::move(command), open_timeout_text));
    ExecStreams streams;
    const auto feed = [&]() -> Task<void> {
        streams.input_written = co_await channel->write(input);
        if (streams.input_written) streams.input_written = co_await channel->send_eof();
        co_return ok();
    };
    CO_TRY(co_await with_timeout(limit, when_both(feed(), collect(*channel, streams.result)), std::move(timeout_text)));
    streams.result.rtt_ms = watch.millis();
    co_return streams;
}

}  // namespace tessaron::ssh
