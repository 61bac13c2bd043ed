#include "bridge/automatic_mode.h"

#include "base/async.h"
#include "base/condition.h"
#include "base/job.h"
#include "base/product.h"
#include "base/semaphore.h"
#include "bridge/forward.h"
#include "bridge/local_server.h"
#include "bridge/refusals.h"
#include "crypto/random.h"
#include "mcp/catalog_methods.h"
#include "net/token_requests.h"
#include "storage/folder_owner.h"

namespace tessaron::bridge {
namespace {

using mcp::JsonRpcRequest;

constexpr Duration desktop_start_grace = 10s;
/// How long the desktop program that asks for the folder waits for the calls under way before they are given up.
constexpr Duration hand_over_grace = 5s;

class AutomaticMode {
public:
    AutomaticMode(Path data_dir, bool require_desktop)
        : data_dir_(std::move(data_dir)), require_desktop_(require_desktop) {}

    ~AutomaticMode() {
        let_go_listener_.cancel();
        block_on(let_go_listener_.insist());
    }

    Async<> start() {
        if (auto found = co_await discover()) {
            connected_ = std::make_shared<const DesktopEndpoint>(*std::move(found));
            remark("connected to running Tessaron GUI at " + connected_->url);
        } else if (can_serve_locally()) {
            remark(
                fmt::format("Tessaron GUI not detected; running in local fallback mode (data_dir={}). Launch "
                            "Tessaron desktop for live approval popups ({}).",
                            data_dir_, product::website_url));
        } else {
            remark(
                fmt::format("waiting for Tessaron desktop GUI (data_dir={}). Download or launch Tessaron desktop: {}",
                            data_dir_, product::website_url));
        }
    }

    Task<Reply> answer(std::string_view line, const Notify& notify) {
        if (!session_.notify) session_.notify = notify;
        const auto message = json::parse(line);
        if (!message) co_return to_reply(mcp::jsonrpc_parse_error(message.error()));
        const JsonRpcRequest request(*message);
        if (request.method == "initialize") remembered_initialize_ = line;

        // A second round follows when the folder was handed over to the desktop program meanwhile.
        for (int round = 0; round < 2; ++round) {
            if (!connected_ && co_await reconnect(request)) remark("discovered Tessaron GUI at " + connected_->url);
            if (!connected_ && co_await wait_for_window(request)) {
                remark("discovered Tessaron GUI at " + connected_->url);
            }
            if (connected_) {
                if (auto reply = co_await forward(request, line, Attempt::first)) co_return *std::move(reply);
                if (co_await reconnect(request)) {
                    if (auto reply = co_await forward(request, line, Attempt::second)) co_return *std::move(reply);
                }
            }
            if (auto reply = co_await answer_locally(request, line, *message, notify)) co_return *std::move(reply);
        }
        co_return desktop_unavailable_reply(request, true, "the Tessaron GUI is starting on this data folder");
    }

private:
    enum class Attempt { first, second };

    bool can_serve_locally() const { return !require_desktop_ && is_desktop_installed(data_dir_); }

    /// An endpoint that is not trusted is treated as no endpoint, and the reason is told once and given with refusals.
    Task<DesktopEndpoint> discover() {
        auto found = co_await discover_desktop_runtime(data_dir_);
        if (found || !is_untrusted_endpoint(found.error())) {
            distrust_.reset();
        } else if (distrust_ != found.error().chain()) {
            distrust_ = found.error().chain();
            remark(untrusted_endpoint_remark(found.error()));
        }
        co_return found;
    }

    Async<bool> reconnect(const JsonRpcRequest& request) {
        auto found = co_await discover();
        if (!found) co_return false;
        connected_ = std::make_shared<const DesktopEndpoint>(*std::move(found));
        // A desktop program that has started again knows nothing of the session.
        session_.id.clear();
        if (remembered_initialize_ && request.method != "initialize") {
            // So that the desktop program knows the client's name.
            const auto endpoint = connected_;
            std::ignore = co_await forward_jsonrpc_http(*endpoint, *remembered_initialize_, &session_);
        }
        co_return true;
    }

    /// Fails when the connection is lost and the message can safely go elsewhere.
    Async<ForwardOutcome> forward(const JsonRpcRequest& request, std::string_view line, Attempt attempt) {
        // Other messages are answered meanwhile, and may drop the endpoint or find another.
        const auto endpoint = connected_;
        ForwardOutcome outcome = co_await forward_jsonrpc_http(*endpoint, line, &session_);
        if (outcome) co_return outcome;
        const ForwardFailure& failure = outcome.error();
        // Its client gave it up, and gets no reply.
        if (failure.cancelled) co_return Reply();
        if (failure.locked_message) co_return desktop_locked_reply(request, *failure.locked_message);

        if (attempt == Attempt::first) {
            remark(fmt::format("lost connection to Tessaron GUI ({}): {}", endpoint->url, failure.text));
        }
        if (connected_ == endpoint) connected_.reset();
        if (request.method == "tools/call" && failure.may_have_run) {
            co_return desktop_unavailable_reply(request, true,
                                                failure.text + "; the call may have run, so it was not repeated");
        }
        co_return outcome;
    }

    /// None when the folder has been handed over to the desktop program meanwhile, which should be asked instead.
    Async<std::optional<Reply>> answer_locally(const JsonRpcRequest& request, std::string_view line,
                                               const json::Value& message, const Notify& notify) {
        if (request.is_notification()) {
            // A call that the local server runs may be cancelled; nothing else needs telling.
            if (local_server_) co_return co_await local_server_->answer(line, message, notify);
            co_return Reply();
        }
        if (const auto reply = mcp::handle_stdio_request(request)) co_return to_reply(reply);
        if (!can_serve_locally()) {
            co_return desktop_unavailable_reply(request, is_desktop_installed(data_dir_), distrust_.value_or(""));
        }
        // A message that comes while the folder is being handed over waits for the end of the hand-over.
        while (true) {
            if (!co_await local_.wait_until([this] { return !handing_over_; })) co_return Reply();
            const auto permit = co_await serving_.acquire();
            if (!permit) co_return Reply();  // only when cancelled
            if (local_.read([this] { return handing_over_; })) continue;
            if (!local_server_ && is_window_starting()) co_return std::nullopt;
            if (!local_server_) {
                auto opened = co_await blocking([&] { return LocalServer::open(data_dir_); });
                if (!opened) co_return local_vault_failure_reply(request, opened.error());
                local_server_ = *std::move(opened);
                listen_for_desktop();
            }
            local_.update([this] { ++local_answers_; });
            break;
        }
        // The server is not closed while it answers; a hand-over waits for the answers to end.
        Reply reply = co_await local_server_->answer(line, message, notify);
        local_.update([this] { --local_answers_; });
        const auto permit = co_await shielded(serving_.acquire());
        // Held no longer than it serves, the data folder stays free for the desktop program to start on.
        const bool answering = local_.read([this] { return local_answers_ > 0; });
        if (local_server_ && !answering && local_server_->is_idle()) co_await close_local_server();
        co_return reply;
    }

    /// After the bridge has let go of the folder, the desktop program that asked for it holds it while it starts, and
    /// its endpoint comes soon after: a message waits for it rather than be refused. Once the folder is free again, or
    /// the time is up, the message is answered here. True when the endpoint has been found.
    Async<bool> wait_for_window(const JsonRpcRequest& request) {
        while (!local_server_ && is_window_starting()) {
            if (!co_await sleep_for(200ms)) co_return false;
            if (co_await reconnect(request)) co_return true;
        }
        co_return false;
    }

    /// Whether the desktop program that was given the folder has not yet had time to show its endpoint. It takes the
    /// folder a moment after it is let go, and says so only once it is ready for a second start: until then the
    /// folder is left to it, or the bridge would take it back, and the desktop program fail to start.
    bool is_window_starting() const {
        const auto let_go_at = local_.read([this] { return let_go_at_; });
        return let_go_at && std::chrono::steady_clock::now() <= *let_go_at + desktop_start_grace;
    }

    /// The desktop program that starts on the folder asks for it, and gets it between two messages: the sessions of
    /// the local core end, and later calls go to the desktop program once it is found.
    void listen_for_desktop() {
        let_go_listener_.cancel();
        let_go_listener_ = spawn([this, &owner = local_server_->folder_owner()]() -> Async<> {
            const std::string token = random_hex_token();
            std::ignore = co_await net::serve_token_requests(
                token,
                [&](std::string_view address) {
                    owner.announce({.kind = "bridge", .address = std::string(address), .token = token});
                },
                [this](std::string_view request) -> Task<std::string> {
                    if (request != "let-go") co_return fail("unknown request");
                    // New messages wait, the answers under way end, and then the folder is let go.
                    local_.update([this] { handing_over_ = true; });
                    const auto handed = co_await let_go();
                    local_.update([this] { handing_over_ = false; });
                    CO_TRY(handed);
                    co_return std::string("let-go");
                });
        });
    }

    Task<void> let_go() {
        const auto permit = CO_TRY(co_await serving_.acquire());
        const auto idle = [this] { return local_answers_ == 0; };
        if (!local_.read(idle)) {
            remark(
                fmt::format("the Tessaron GUI asks for the data folder; it gets it once the calls under way end, "
                            "or in {}s, when they are given up",
                            hand_over_grace / 1s));
            const Result<void> ended = co_await with_timeout(hand_over_grace, local_.wait_until(idle));
            if (!ended && !ended.error().is_cancelled() && local_server_) {
                // Each is stopped as its client's cancellation would stop it, and its client is told so, and whether
                // what it ran may still be running.
                const size_t given_up = local_server_->give_up_calls("the Tessaron window started, and took over");
                remark(fmt::format("gave up {} call(s) under way for the Tessaron GUI", given_up));
            }
            CO_TRY(co_await local_.wait_until(idle));
        }
        if (local_server_) {
            remark("letting the Tessaron GUI have the data folder");
            co_await close_local_server();
        }
        local_.update([this] { let_go_at_ = std::chrono::steady_clock::now(); });
        co_return ok();
    }

    Async<> close_local_server() {
        co_await local_server_->close();
        local_server_.reset();
    }

    const Path data_dir_;
    const bool require_desktop_;
    std::shared_ptr<const DesktopEndpoint> connected_;
    ForwardSession session_;
    std::optional<std::string> remembered_initialize_;
    std::optional<std::string> distrust_;  ///< why the endpoint of the runtime file is not used
    std::unique_ptr<LocalServer> local_server_;
    /// Held while the local server is opened or closed.
    Semaphore serving_;
    /// Guards the three below.
    Condition local_;
    size_t local_answers_ = 0;   ///< being answered by the local server
    bool handing_over_ = false;  ///< the desktop program has asked for the folder
    /// When the folder was let go, and the desktop program that asked for it was given time to take it.
    std::optional<std::chrono::steady_clock::time_point> let_go_at_;

    Job let_go_listener_;
};

}  // namespace

Result<void> run_automatic_mode(const Path& data_dir, bool require_desktop) {
    AutomaticMode mode(data_dir, require_desktop);
    block_on(mode.start());
    return serve_standard_input([&](std::string_view line, const Notify& notify) { return mode.answer(line, notify); });
}

}  // namespace tessaron::bridge
