/*
 * Tests the HTTP client against a scripted server on the loopback interface, and the URL parser by
 * itself. The server runs as a background job that accepts one connection per scripted reply and
 * queues the request it read, for the test to fetch with next_request. Replies are matched to
 * requests by the order of connections, not by path, so each script must list them in the order
 * the client will connect.
 */
#include "http/client.h"

#include <gmock/gmock.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>

#include "base/async.h"
#include "base/queue.h"
#include "http/url.h"

namespace tessaron::http {
namespace {

using asio::ip::tcp;
using testing::HasSubstr;
using testing::Not;

/// Gives each connection the next of its replies, and then keeps it open and silent.
class ScriptedServer {
public:
    explicit ScriptedServer(std::vector<std::string> replies)
        : job_(spawn([this, replies] -> Async<> { std::ignore = co_await serve(replies); })) {}
    // The job works on the acceptor and the queue, so it is cancelled and waited for before the
    // members are destroyed.
    ~ScriptedServer() {
        job_.cancel();
        block_on(job_.insist());
    }

    std::string next_request() { return **block_on(requests_.pop()); }

private:
    Task<void> serve(std::vector<std::string> replies) {
        // Kept outside the loop, so that a socket is not closed when its round ends.
        std::vector<tcp::socket> connections;
        for (const std::string& reply : replies) {
            tcp::socket& socket = connections.emplace_back(acceptor_.get_executor());
            CO_TRY(co_await io(acceptor_.async_accept(socket, as_task)));
            std::string request;
            // Stops once the blank line after the headers is in; of a body, the string holds only
            // what arrived along with it.
            CO_TRY(co_await io(asio::async_read_until(socket, asio::dynamic_buffer(request), "\r\n\r\n", as_task)));
            requests_.try_push(request);
            CO_TRY(co_await io(asio::async_write(socket, asio::buffer(reply), as_task)));
        }
        co_return co_await sleep_for(24h);
    }

    // Port 0 lets the system choose a free port; url asks the acceptor for the result and so must
    // be declared after it.
    tcp::acceptor acceptor_{new_strand(), {asio::ip::address_v4::loopback(), 0}};
    Queue<std::string> requests_{10};

public:
    const std::string url = fmt::format("http://127.0.0.1:{}/", acceptor_.local_endpoint().port());

private:
    // Declared last, so that the acceptor and the queue exist before the job starts to use them.
    const Job job_;
};

std::string redirect(int status, std::string_view location) {
    return fmt::format("HTTP/1.1 {} Moved\r\nLocation: {}\r\nContent-Length: 0\r\n\r\n", status, location);
}

// The interim 103 head must leave no trace in the response, so its value 0 may not show up; A and
// a check that names match in either case.
constexpr auto hello =
    "HTTP/1.1 103 Early\r\nA: 0\r\n\r\nHTTP/1.1 200 OK\r\nA: 1\r\na: 2\r\nContent-Length: 5\r\n\r\nhello";
// One chunk of five bytes without the closing empty chunk, so the body never ends.
constexpr auto unfinished = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nfirst\r\n";

TEST(HttpClient, CredentialsFollowARedirectOnlyWithinTheirOrigin) {
    ScriptedServer other({hello});
    // The 307 stays on this server and keeps the POST; the 302 leads to another port, which is
    // enough to change the origin, and turns the POST into a GET.
    ScriptedServer server({redirect(307, "/moved"), redirect(302, other.url)});
    auto response =
        block_on(send({.method = "POST", .url = server.url, .credentials = {{"X-Key", "k"}}, .body = "b"}, {}));
    EXPECT_THAT(response->values_of("A"), testing::ElementsAre("1", "2"));
    EXPECT_EQ(*block_on(response->read_all()), "hello");

    EXPECT_THAT(server.next_request(), HasSubstr("X-Key: k"));
    EXPECT_THAT(server.next_request(), AllOf(HasSubstr("POST /moved "), HasSubstr("X-Key: k")));
    EXPECT_THAT(other.next_request(), AllOf(HasSubstr("GET / "), Not(HasSubstr("X-Key"))));
}

TEST(HttpClient, RedirectsFollowTheCallersRule) {
    // The three calls use up the four replies as 1, 2 and 1: the second follows one redirect and
    // fails on the next, and the third meets the file URL at once.
    const ScriptedServer server(
        {redirect(302, "/"), redirect(302, "/"), redirect(302, "/"), redirect(302, "file:///x")});
    EXPECT_EQ(block_on(send({.url = server.url}, {.max_redirects = 0}))->status, 302);
    EXPECT_EQ(block_on(send({.url = server.url}, {.max_redirects = 1})).error().chain(), "too many redirects");
    EXPECT_THAT(block_on(send({.url = server.url}, {})).error().chain(), HasSubstr("only http and https"));
}

TEST(HttpClient, ABodyArrivesAsItComesAndItsWaitCanBeCancelled) {
    const ScriptedServer server({unfinished});
    auto response = block_on(send({.url = server.url}, {.total_limit = 24h}));
    EXPECT_EQ(*block_on(response->read_some()), "first");
    // The only chunk has been read, so this read would wait on a silent connection until the 1 ms
    // are over.
    EXPECT_EQ(block_on(with_timeout(1ms, response->read_some(), "gave up")).error().chain(), "gave up");
}

TEST(HttpClient, LimitsAndBadHeadersGiveErrors) {
    // The body hello has 5 bytes, one more than the limit of 4. The empty reply leaves the second
    // call waiting until its time limit, and the third fails before it connects, so it needs no
    // reply.
    const ScriptedServer server({hello, ""});
    auto response = block_on(send({.url = server.url}, {.max_body_size = 4}));
    EXPECT_EQ(block_on(response->read_all()).error().chain(), "the response is too large");
    EXPECT_EQ(block_on(send({.url = server.url}, {.total_limit = 20ms})).error().code(), std::errc::timed_out);
    EXPECT_EQ(block_on(send({.url = server.url, .credentials = {{"X-Key", "k\r\nB: 1"}}}, {})).error().chain(),
              "invalid value for the header X-Key");
}

TEST(Url, IsJudgedByItsPartsAndKeepsItsEscapes) {
    // What precedes the @ is user information, not the host. Existing escapes stay as they are,
    // while the bare space and the non-ASCII character are escaped.
    const auto url = Url::parse("https://Good.example@EVIL.example/a/../b%20c d/中?q=a%2Fb&s=x+y");
    EXPECT_EQ(url->host, "evil.example");
    EXPECT_EQ(url->port, 443);
    EXPECT_THAT(url->text, testing::EndsWith("/b%20c%20d/%e4%b8%ad?q=a%2Fb&s=x+y"));
}

}  // namespace
}  // namespace tessaron::http
