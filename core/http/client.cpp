/*
 * Sends a request and follows its redirects, with a new Transfer for each hop. send awaits the
 * head of a transfer, then either wraps that transfer in a Response or lets follow rewrite the
 * request for the next round. The Response keeps the last transfer alive and pulls the body from
 * it on demand.
 */
#include "http/client.h"

#include "base/clock.h"
#include "http/transfer.h"
#include "http/url.h"

namespace tessaron::http {
namespace {

std::optional<std::string> redirect_location(const ResponseHead& head) {
    const bool redirects = (head.status >= 301 && head.status <= 303) || head.status == 307 || head.status == 308;
    const auto locations = head.values_of("Location");
    if (!redirects || locations.empty()) return std::nullopt;
    return std::string(locations.front());
}

/// Only a POST turns into a GET: an upload that did so would be reported as stored without having been.
Result<void> follow(Request& request, int status, const std::string& location) {
    const Url from = TRY(Url::parse(request.url));
    const Url to = TRY(with_context(from.resolve(location), "failed following a redirect"));
    request.url = to.text;
    // Once cleared, the credentials stay gone for later hops, even one that leads back to the
    // first origin.
    if (!to.has_origin_of(from)) request.credentials.clear();
    if (request.method == "POST" && status <= 303) {
        request.method = "GET";
        request.body.reset();
    }
    return ok();
}

}  // namespace

// The base is initialised before the member, so the head is copied while the pointer has not yet
// been moved from.
Response::Response(std::shared_ptr<Transfer> transfer)
    : ResponseHead(transfer->head()), transfer_(std::move(transfer)) {}

Task<std::string> Response::read_some() {
    return transfer_->receive_body();
}

Task<std::string> Response::read_all() {
    std::string body;
    for (;;) {
        const std::string piece = CO_TRY(co_await read_some());
        if (piece.empty()) co_return body;
        body += piece;
    }
}

Task<Response> send(Request request, Options options) {
    const Stopwatch watch;
    const Duration total_limit = options.total_limit;
    for (size_t redirects = 0;; ++redirects) {
        // Time spent on earlier hops is taken off: of 30 s with 12 s gone, the next transfer gets
        // 18 s.
        options.total_limit = total_limit - watch.elapsed();
        auto transfer = CO_TRY(Transfer::create(request, options));
        CO_TRY(co_await transfer->receive_head());
        const auto location = options.max_redirects > 0 ? redirect_location(transfer->head()) : std::nullopt;
        if (!location) co_return Response(std::move(transfer));
        // With a maximum of 1, the first redirect is followed at count 0 and the second fails here
        // at count 1.
        if (redirects == options.max_redirects) co_return fail("too many redirects");
        CO_TRY(follow(request, transfer->head().status, *location));
    }
}

}  // namespace tessaron::http
