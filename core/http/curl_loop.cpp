/*
 * Runs one libcurl transfer on Asio through libcurl's multi socket interface. on_socket records
 * which sockets libcurl wants watched and for what; step waits for one of them or for libcurl's
 * timer, lets libcurl act and picks up the result. The constructor makes the handles, the owner
 * configures the easy handle, start attaches it, and step is then repeated until result has a
 * value.
 */
#include "http/curl_loop.h"

#include <list>

#include <boost/asio/generic/stream_protocol.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "base/async.h"
#include "base/scope_exit.h"

namespace tessaron::http {
namespace {

using Socket = asio::generic::stream_protocol::socket;

}  // namespace

CurlLoop::CurlLoop() : api_(curl_api()) {
    if (!api_) return;
    easy_ = curl().easy_init();
    multi_ = curl().multi_init();
}

// The easy handle is detached before either handle is cleaned up, as libcurl requires.
CurlLoop::~CurlLoop() {
    if (!api_) return;
    if (multi_ && easy_) curl().multi_remove_handle(multi_, easy_);
    curl().easy_cleanup(easy_);
    curl().multi_cleanup(multi_);
}

Result<void> CurlLoop::start() {
    if (!api_) return std::unexpected(api_.error());
    if (!easy_ || !multi_) return fail("failed initializing the HTTP client");
    // The callback has to be in place before libcurl opens a socket, or interests_ would miss it
    // and no wait would cover it.
    curl().multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, on_socket);
    curl().multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    const CURLMcode code = curl().multi_add_handle(multi_, easy_);
    return code == CURLM_OK ? ok() : fail("{}", curl().multi_strerror(code));
}

int CurlLoop::on_socket(CURL*, curl_socket_t socket, int interest, void* self, void*) {
    auto& interests = static_cast<CurlLoop*>(self)->interests_;
    if (interest == CURL_POLL_REMOVE) {
        interests.erase(socket);
    } else {
        // Replaces the earlier interest, so a socket that goes from reading to writing is then
        // watched for writing alone.
        interests[socket] = interest;
    }
    return 0;
}

Task<void> CurlLoop::step() {
    CO_TRY(co_await wait_for_anything());

    // Told of no event, libcurl looks at the socket itself.
    int running = 0;
    // libcurl may call on_socket during these calls and so change interests_; the loop therefore
    // runs over a copy.
    for (const auto& [socket, interest] : std::map(interests_)) curl().multi_socket_action(multi_, socket, 0, &running);
    // Done at every step, whatever ended the wait, so that libcurl can handle timeouts that have
    // come due.
    const CURLMcode code = curl().multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
    if (code != CURLM_OK) co_return fail("{}", curl().multi_strerror(code));

    int queued = 0;
    // Only one easy handle is attached, so a single read is enough to catch its completion.
    if (const CURLMsg* message = curl().multi_info_read(multi_, &queued)) result_ = message->data.result;
    co_return ok();
}

Task<void> CurlLoop::wait_for_anything() {
    // The sockets stay libcurl's: Asio has them only for this wait.
    std::list<Socket> borrowed;
    // Without the release, each Asio socket would close on destruction a descriptor that libcurl
    // still uses. The guard is declared after the list and so runs before the list goes, on an
    // early return too.
    const ScopeExit give_back([&] {
        boost::system::error_code ignored;
        for (Socket& socket : borrowed) socket.release(ignored);
    });

    std::vector<Task<void>> waits;
    for (const auto& [native, interest] : interests_) {
        // A list does not move its elements as it grows, so waits begun on earlier sockets keep a
        // valid reference.
        Socket& socket = borrowed.emplace_back(co_await asio::this_coro::executor);
        boost::system::error_code error;
        socket.assign(asio::ip::tcp::v4(), native, error);
        if (error) co_return fail(error);
        if (interest & CURL_POLL_IN) waits.push_back(io(socket.async_wait(Socket::wait_read, as_task)));
        if (interest & CURL_POLL_OUT) waits.push_back(io(socket.async_wait(Socket::wait_write, as_task)));
    }
    long milliseconds = -1;
    curl().multi_timeout(multi_, &milliseconds);
    // A negative value means that libcurl has no timer set; the wait then lasts at most 1 s.
    waits.push_back(sleep_for(milliseconds < 0 ? 1s : std::chrono::milliseconds(milliseconds)));
    co_return co_await race(std::move(waits));
}

}  // namespace tessaron::http
