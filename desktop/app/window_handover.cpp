#include "app/window_handover.h"

#include "base/async.h"
#include "base/log.h"
#include "crypto/random.h"
#include "net/token_requests.h"

namespace tessaron {
namespace {

/// Showing a window waits for the event loop, which a dialog of the owner can hold for a while.
constexpr Duration show_limit = 10s;
/// Letting go waits a few seconds for the calls that the bridge is answering, then gives them up, each stopped within
/// seconds and its client told so, and then ends its sessions, each in bounded time.
constexpr Duration let_go_limit = 1min;

Task<bool> ask_owner(const Path& data_dir, std::string_view kind, std::string_view request, std::string_view expected,
                     Duration limit) {
    const auto contact = FolderOwner::contact(data_dir);
    if (!contact || contact->kind != kind) co_return false;
    const auto reply = co_await net::send_token_request(contact->address, contact->token, request, limit);
    co_return reply && *reply == expected;
}

}  // namespace

Async<> serve_window_handovers(const FolderOwner& owner, std::function<Task<void>()> bring_forward) {
    const std::string token = random_hex_token();
    const auto ended = co_await net::serve_token_requests(
        token,
        [&](std::string_view address) {
            owner.announce({.kind = "window", .address = std::string(address), .token = token});
        },
        [&](std::string_view request) -> Task<std::string> {
            if (request != "show") co_return fail("unknown request");
            CO_TRY(co_await bring_forward());
            co_return std::string("shown");
        });
    if (!ended && !ended.error().is_cancelled()) {
        log_warn("tessaron_desktop", "a second start cannot reach this window: {}", ended.error());
    }
}

Task<bool> hand_over_to_owner(const Path& data_dir) {
    return ask_owner(data_dir, "window", "show", "shown", show_limit);
}

Task<bool> ask_bridge_to_let_go(const Path& data_dir) {
    return ask_owner(data_dir, "bridge", "let-go", "let-go", let_go_limit);
}

}  // namespace tessaron
