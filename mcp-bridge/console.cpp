#include "bridge/console.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <thread>

#include "base/async.h"
#include "base/queue.h"
#include "base/record.h"
#include "base/semaphore.h"
#include "base/text.h"
#include "base/utf8.h"
#include "mcp/jsonrpc.h"
#include "platform/process.h"

namespace tessaron::bridge {
namespace {

/// Lines read ahead of the loop, which takes each at once.
constexpr size_t lines_ahead = 64;
/// Requests answered at once; later ones wait their turn, and beyond `requests_waiting` they are refused at once, so
/// that the loop always goes on reading, and a cancellation is always heard.
constexpr size_t requests_at_once = 16;
constexpr size_t requests_waiting = 1024;
/// The most that requests in flight may hold between them, as the lines they came in.
constexpr size_t bytes_in_flight = 64 << 20;
/// Notifications other than cancellations, passed on at once. One beyond these is dropped.
constexpr size_t notifications_at_once = 64;
/// How long telling a cancellation may take before its request is given up regardless.
constexpr Duration cancellation_limit = 2s;

/// The longest message taken, as the desktop program's endpoint takes it. A longer line is not kept, only its length.
constexpr size_t longest_line = 8 << 20;

struct Line {
    std::string text;
    size_t size = 0;  ///< as read, which may exceed what `text` kept
};

struct Input {
    Queue<Line> lines{lines_ahead};
    std::atomic<bool> failed = false;
    int error = 0;
};

/// Reads standard input on a thread of its own, which blocks in the read. It may outlive the loop.
void start_reading(const std::shared_ptr<Input>& input) {
    std::thread([input] {
        std::ios::sync_with_stdio(false);  // or it is read byte by byte
        std::vector<char> chunk(64 << 10);
        Line line;
        const auto add = [&](std::string_view part) {
            line.size += part.size();
            if (line.size <= longest_line) line.text += part;
        };
        const auto push = [&] {
            if (line.size > longest_line) line.text.clear();
            return block_on(input->lines.push(std::exchange(line, {}))).has_value();
        };
        while (true) {
            std::cin.getline(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            const auto taken = static_cast<size_t>(std::cin.gcount());
            if (std::cin.good()) {
                // The line feed was taken too.
                add(std::string_view(chunk.data(), taken - 1));
                if (!push()) return;
            } else if (std::cin.fail() && !std::cin.eof() && !std::cin.bad()) {
                // The line goes on beyond the chunk.
                add(std::string_view(chunk.data(), taken));
                std::cin.clear();
            } else {
                add(std::string_view(chunk.data(), taken));
                break;
            }
        }
        if (std::cin.bad()) {
            input->error = errno;
            input->failed = true;
        } else if (line.size > 0 && !push()) {
            return;
        }
        input->lines.close();
    }).detach();
}

/// Standard output. Usable from any thread.
class Output {
public:
    /// `failed` is called once, when the output first fails: nobody can be answered any more.
    explicit Output(std::function<void()> failed) : failed_(std::move(failed)) {}

    void write(std::string_view line) {
        const std::unique_lock lock(mutex_);
        if (failure_) return;
        if (const auto written = write_stdout_line(line); !written) set_failure(lock, written.error());
    }

    void fail(CoreError error) {
        const std::unique_lock lock(mutex_);
        set_failure(lock, std::move(error));
    }

    std::optional<CoreError> failure() const {
        const std::lock_guard lock(mutex_);
        return failure_;
    }

private:
    void set_failure(const std::unique_lock<std::mutex>&, CoreError error) {
        if (failure_) return;
        failure_ = std::move(error);
        if (failed_) failed_();
    }

    const std::function<void()> failed_;
    mutable std::mutex mutex_;
    std::optional<CoreError> failure_;
};

/// A request from the time it is read until its reply has been written or withheld.
struct Request {
    std::string id;        ///< as text; empty for a batch
    bool is_call = false;  ///< a tools/call, or a batch holding one, which the client's leaving gives up
    /// Of a batch: the ids, as text, of its members that are not cancelled. A member is not given up with the batch,
    /// whose other members are still answered: it is left out of a batch that has not started, and its cancellation
    /// is passed on once the batch has.
    std::vector<std::string> members;
    std::vector<std::string> left_out;  ///< members cancelled before the batch started
    Job job;
    bool started = false;    ///< has been passed to the answer
    bool cancelled = false;  ///< by the client, or because the client has gone
};

std::string cancellation_of(const std::string& id_text, std::string_view reason) {
    const json::Value id = json::parse(id_text).value_or(nullptr);
    return json::to_text(json::Object{{"jsonrpc", "2.0"},
                                      {"method", "notifications/cancelled"},
                                      {"params", json::Object{{"requestId", id}, {"reason", reason}}}});
}

/// A reply with the request's id as the request wrote it: whoever made the reply read the id as a value, which may
/// write it otherwise (1e2 as 100.0, or an integer beyond 64 bits).
std::string echoing_id(std::string_view request, std::string reply) {
    const auto written = mcp::id_as_written(request);
    if (!written) return reply;
    const auto value = json::parse(reply);
    return value ? mcp::reply_text(*value, written) : reply;
}

/// Answers what is read, side by side, on one strand.
class Loop {
public:
    using Answer = std::function<Task<Reply>(std::string_view, const Notify&)>;

    Loop(Strand strand, const Answer& answer, std::function<void()> output_failed)
        : strand_(std::move(strand)), answer_(answer), output_(std::move(output_failed)) {}

    /// Takes one line of input.
    void take(const Line& read) {
        const std::string_view line = read.text;
        if (read.size > longest_line) {
            output_.write(json::to_text(mcp::jsonrpc_error(
                nullptr, mcp::JsonRpcCode::invalid_request,
                fmt::format("Invalid Request: a message of {} bytes is longer than the {} MiB that Tessaron takes, so "
                            "it was not read",
                            read.size, longest_line >> 20))));
            return;
        }
        if (!is_utf8(line)) {
            output_.write(json::to_text(
                mcp::jsonrpc_error(nullptr, mcp::JsonRpcCode::parse_error, "Parse error: the line is not UTF-8")));
            return;
        }
        if (is_blank(line)) return;
        std::string message(trim(line));
        const json::Value parsed = json::parse(message).value_or(nullptr);
        const mcp::JsonRpcRequest request(parsed);
        if (request.method == "notifications/cancelled") {
            cancel(json::to_text(json::member(request.params, "requestId")), std::move(message));
        } else if (request.is_notification()) {
            pass_on(std::move(message));
        } else if (request.id && (requests_.size() >= requests_at_once + requests_waiting ||
                                  bytes_ + message.size() > bytes_in_flight)) {
            output_.write(echoing_id(
                message, json::to_text(*request.refuse(
                             mcp::JsonRpcCode::forwarding_failed,
                             fmt::format("tessaron-mcp already has {} requests in flight; this one was not made, so "
                                         "send it again once others have been answered",
                                         requests_.size())))));
        } else {
            // A batch has no id of its own, and may hold calls.
            const bool batch = parsed.is_array();
            start(request.id ? std::optional(json::to_text(*request.id))
                  : batch    ? std::optional(std::string())
                             : std::nullopt,
                  batch ? holds_call(parsed) : request.method == "tools/call",
                  batch ? member_ids(parsed) : std::vector<std::string>(), std::move(message));
        }
    }

    /// Once the client has gone, the tool calls are given up as if it had cancelled each; the rest, which neither run
    /// nor wait for anybody, are answered. Then waits for them all.
    Task<void> finish() {
        std::vector<std::string> ids;
        for (const auto& request : requests_) {
            if (!request->is_call) continue;
            if (request->members.empty()) ids.push_back(request->id);
            ids.insert(ids.end(), request->members.begin(), request->members.end());
        }
        for (const std::string& id : ids) cancel(id, cancellation_of(id, "the client has gone"));
        // Once they have been told, nothing is left to wait for: a forwarded call whose connection closes is given up
        // by the desktop program as well.
        std::ignore = co_await notifications_.wait();
        for (const auto& request : requests_) {
            if (request->is_call) request->job.cancel();
        }
        std::ignore = co_await answers_.wait();
        std::ignore = co_await notifications_.wait();
        co_return ok();
    }

    Output& output() { return output_; }

private:
    static bool holds_call(const json::Value& batch) {
        return std::ranges::any_of(
            batch.get_array(), [](const json::Value& one) { return mcp::JsonRpcRequest(one).method == "tools/call"; });
    }

    static std::vector<std::string> member_ids(const json::Value& batch) {
        std::vector<std::string> ids;
        for (const json::Value& one : batch.get_array()) {
            const mcp::JsonRpcRequest member(one);
            if (member.id && !member.is_notification()) ids.push_back(json::to_text(*member.id));
        }
        return ids;
    }

    /// A batch without the members of these ids. One left empty is not sent, and gets no reply.
    static std::string without(const std::string& message, const std::vector<std::string>& left_out) {
        if (left_out.empty()) return message;
        json::Array kept;
        for (const json::Value& one : json::parse(message).value_or(json::Array{}).get_array()) {
            const mcp::JsonRpcRequest member(one);
            if (!member.id || std::ranges::find(left_out, json::to_text(*member.id)) == left_out.end()) {
                kept.push_back(one);
            }
        }
        return kept.empty() ? std::string() : json::to_text(kept);
    }

    void start(std::optional<std::string> id, bool is_call, std::vector<std::string> members, std::string message) {
        auto request =
            id ? std::make_shared<Request>(Request{.id = *id, .is_call = is_call, .members = members}) : nullptr;
        if (request) requests_.push_back(request);
        const size_t size = message.size();
        bytes_ += size;
        const Job job = answers_.start(strand_, [this, request, size, message = std::move(message)]() -> Async<> {
            const auto permit = co_await slots_.acquire();
            const std::string sent = request ? without(message, request->left_out) : message;
            if (permit && !(request && request->cancelled) && !sent.empty()) {
                if (request) request->started = true;
                const auto reply = co_await answer_(sent, notify_);
                if (!reply) {
                    output_.fail(reply.error());
                } else if (*reply && !(request && request->cancelled)) {
                    output_.write(echoing_id(sent, std::move(**reply)));
                }
            }
            if (request) std::erase(requests_, request);
            bytes_ -= size;
        });
        if (request) request->job = job;
    }

    /// A request that has not started is dropped. For one that has, the answer is told, once, and then the request is
    /// given up: a forwarded one by closing its connection, which the desktop program also takes as a cancellation.
    void cancel(const std::string& id, std::string notification) {
        std::vector<std::shared_ptr<Request>> started;
        bool in_batch = false;
        for (const auto& request : requests_) {
            if (std::erase(request->members, id) > 0) {
                if (request->started) {
                    in_batch = true;
                } else {
                    request->left_out.push_back(id);
                }
            }
            if (request->id != id || request->cancelled) continue;
            request->cancelled = true;
            if (request->started) {
                started.push_back(request);
            } else {
                request->job.cancel();
            }
        }
        // Cancellations are bounded by the requests and batch members in flight, so none is ever dropped.
        if (started.empty() && !in_batch) return;
        notifications_.start(strand_, [this, started, notification = std::move(notification)]() -> Async<> {
            const auto told = co_await with_timeout(cancellation_limit, answer_(notification, notify_));
            if (!told && !told.error().is_cancelled() && told.error().code() != std::errc::timed_out) {
                output_.fail(told.error());
            }
            for (const auto& request : started) request->job.cancel();
        });
    }

    void pass_on(std::string notification) {
        if (notifications_.size() >= notifications_at_once) {
            if (!dropping_) remark("dropping notifications: too many are being passed on");
            dropping_ = true;
            return;
        }
        dropping_ = false;
        notifications_.start(strand_, [this, notification = std::move(notification)]() -> Async<> {
            const auto told = co_await answer_(notification, notify_);
            if (!told) output_.fail(told.error());
        });
    }

    const Strand strand_;
    const Answer& answer_;
    Output output_;
    const Notify notify_ = [this](std::string_view line) { output_.write(line); };
    Semaphore slots_{requests_at_once};
    std::vector<std::shared_ptr<Request>> requests_;  ///< in the order they came
    size_t bytes_ = 0;                                ///< of the messages in flight
    bool dropping_ = false;                           ///< notifications, since the last one passed on
    JobSet answers_;
    JobSet notifications_;
};

Task<void> serve(Input& input, const Loop::Answer& answer) {
    // A client that no longer reads the replies has gone as surely as one that closed the input: reading stops.
    Loop loop(co_await asio::this_coro::executor, answer, [&input] { input.lines.close(); });
    while (!loop.output().failure()) {
        const auto line = co_await input.lines.pop();
        if (!line || !*line) break;
        loop.take(**line);
    }
    std::ignore = co_await loop.finish();
    std::optional<CoreError> failure = loop.output().failure();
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

namespace {

/// Standard error, written on a thread of its own: an agent host that never reads it fills the pipe, and the remarks
/// that do not fit are dropped rather than hold up the answers.
class Remarks {
public:
    void add(std::string_view text) {
        const std::lock_guard lock(mutex_);
        std::string line = fmt::format("[tessaron-mcp] {}\n", text);
        if (pending_.size() + line.size() > most_pending) {
            ++dropped_;
            return;
        }
        if (dropped_ > 0) {
            pending_ += fmt::format("[tessaron-mcp] {} remarks were dropped: nothing reads standard error\n", dropped_);
            dropped_ = 0;
        }
        pending_ += line;
        if (!writing_) {
            writing_ = true;
            std::thread([this] { write_all(); }).detach();
        }
        changed_.notify_all();
    }

    /// Waits, at most `limit`, for what has been remarked to be written.
    void flush(Duration limit) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, limit, [this] { return pending_.empty() && !in_write_; });
    }

private:
    static constexpr size_t most_pending = 64 << 10;

    [[noreturn]] void write_all() {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [this] { return !pending_.empty(); });
            const std::string text = std::exchange(pending_, {});
            in_write_ = true;
            lock.unlock();
            std::fputs(text.c_str(), stderr);
            std::fflush(stderr);
            lock.lock();
            in_write_ = false;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::string pending_;
    size_t dropped_ = 0;
    bool writing_ = false;
    bool in_write_ = false;
};

/// Never destroyed: its thread may still be writing when the program ends.
Remarks& remarks() {
    static auto* const remarks = new Remarks;
    return *remarks;
}

}  // namespace

void remark(std::string_view text) {
    remarks().add(text);
}

void flush_remarks() {
    remarks().flush(1s);
}

Result<void> serve_standard_input(
    const std::function<Task<Reply>(std::string_view message, const Notify& notify)>& answer) {
    const auto input = std::make_shared<Input>();
    // An agent host that stops its server with a signal has left, as one that closes the input has.
    platform::on_termination_request([input] { input->lines.close(); });
    start_reading(input);
    return block_on(serve(*input, answer));
}

}  // namespace tessaron::bridge
