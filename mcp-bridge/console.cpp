#include "bridge/console.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include "base/async.h"
#include "base/queue.h"
#include "base/record.h"
#include "base/semaphore.h"
#include "base/text.h"
#include "base/utf8.h"
#include "mcp/jsonrpc.h"

namespace tessaron::bridge {
namespace {

/// Lines read ahead, and requests answered at once: a client that sends more waits for room.
constexpr size_t lines_ahead = 64;
constexpr size_t requests_at_once = 16;

struct Input {
    Queue<std::string> lines{lines_ahead};
    std::atomic<bool> failed = false;
    int error = 0;
};

/// Reads standard input on a thread of its own, which blocks in the read. It may outlive the loop.
void start_reading(const std::shared_ptr<Input>& input) {
    std::thread([input] {
        for (std::string line; std::getline(std::cin, line);) {
            if (!block_on(input->lines.push(std::move(line)))) return;
        }
        if (std::cin.bad()) {
            input->error = errno;
            input->failed = true;
        }
        input->lines.close();
    }).detach();
}

/// Standard output, and the requests that wait for their reply.
class Output {
public:
    /// Notes a request by its id, or a cancellation of one. Gives the id of a request, as text.
    std::optional<std::string> note(const json::Value& message) {
        const mcp::JsonRpcRequest request(message);
        const std::lock_guard lock(mutex_);
        if (request.method == "notifications/cancelled") {
            const auto cancelled = waiting_.find(json::to_text(json::member(request.params, "requestId")));
            if (cancelled != waiting_.end()) cancelled->second = true;
            return std::nullopt;
        }
        if (!request.id || request.is_notification()) return std::nullopt;
        std::string id = json::to_text(*request.id);
        waiting_.emplace(id, false);
        return id;
    }

    /// Writes the reply to a request unless it has been cancelled.
    void reply(const std::optional<std::string>& id, const Reply& reply) {
        bool cancelled = false;
        {
            const std::lock_guard lock(mutex_);
            if (id) {
                const auto waiting = waiting_.find(*id);
                if (waiting != waiting_.end()) {
                    cancelled = waiting->second;
                    waiting_.erase(waiting);
                }
            }
        }
        if (reply && !cancelled) write(*reply);
    }

    void write(std::string_view line) {
        const std::lock_guard lock(write_mutex_);
        if (failure_) return;
        if (const auto written = write_stdout_line(line); !written) failure_ = written.error();
    }

    void fail(CoreError error) {
        const std::lock_guard lock(write_mutex_);
        if (!failure_) failure_ = std::move(error);
    }

    std::optional<CoreError> failure() const {
        const std::lock_guard lock(write_mutex_);
        return failure_;
    }

private:
    std::mutex mutex_;
    std::multimap<std::string, bool> waiting_;  ///< by id: whether the client has cancelled it
    mutable std::mutex write_mutex_;
    std::optional<CoreError> failure_;
};

Task<void> serve(Input& input, const std::function<Task<Reply>(std::string_view, const Notify&)>& answer) {
    const Strand strand = co_await asio::this_coro::executor;
    Output output;
    const Notify notify = [&output](std::string_view line) { output.write(line); };
    Semaphore slots(requests_at_once);
    Semaphore notification_slots(requests_at_once);
    JobSet answers;
    std::optional<CoreError> failure;

    while (!failure) {
        const auto line = co_await input.lines.pop();
        if (!line || !*line) break;
        if (!is_utf8(**line)) {
            failure = CoreError("stream did not contain valid UTF-8");
            break;
        }
        if (is_blank(**line)) continue;
        std::string message(trim(**line));
        const json::Value parsed = json::parse(message).value_or(nullptr);
        // Notifications have slots of their own, so that a cancellation overtakes the calls that fill the others.
        const bool is_notification = mcp::JsonRpcRequest(parsed).is_notification();
        auto permit = co_await (is_notification ? notification_slots : slots).acquire();
        if (!permit) break;
        const std::optional<std::string> id = output.note(parsed);
        answers.start(strand, [&, id, permit = *std::move(permit), message = std::move(message)]() -> Async<> {
            const auto reply = co_await answer(message, notify);
            if (reply) {
                output.reply(id, *reply);
            } else {
                output.fail(reply.error());
            }
        });
        failure = output.failure();
    }
    if (failure) answers.cancel();
    std::ignore = co_await answers.wait();
    if (!failure) failure = output.failure();
    if (!failure && input.failed) failure = CoreError(std::error_code(input.error, std::generic_category()));
    if (failure) co_return fail(*failure);
    co_return ok();
}

}  // namespace

Reply to_reply(const std::optional<json::Value>& value) {
    return value ? Reply(json::to_text(*value)) : std::nullopt;
}

Result<void> write_stdout_line(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!text.ends_with('\n')) std::fputc('\n', stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return fail(std::error_code(errno, std::generic_category()));
    return ok();
}

void remark(std::string_view text) {
    std::fputs(fmt::format("[tessaron-mcp] {}\n", text).c_str(), stderr);
}

Result<void> serve_standard_input(
    const std::function<Task<Reply>(std::string_view message, const Notify& notify)>& answer) {
    std::ios::sync_with_stdio(false);  // or it is read byte by byte
    const auto input = std::make_shared<Input>();
    start_reading(input);
    return block_on(serve(*input, answer));
}

}  // namespace tessaron::bridge
