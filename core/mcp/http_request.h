#pragma once

#include <chrono>
#include <map>
#include <set>
#include <string>

#include "base/byte_stream.h"
#include "base/result.h"

namespace tessaron::mcp {

struct HttpHead {
    std::string method;
    std::string path;                                         ///< without the query
    std::map<std::string, std::string, std::less<>> headers;  ///< by lower-case name; the last of a name holds
    std::set<std::string, std::less<>> repeated;              ///< the lower-case names given more than once

    /// Empty when absent.
    std::string_view header(std::string_view name) const;
};

/// Why a request could not be read.
struct HttpRefusal {
    int status = 0;  ///< 0: the peer has gone or stalled, and gets no reply
    std::string message;
};

template <class T>
using HttpRead = std::expected<T, HttpRefusal>;

/// How long a peer may take. A peer that sends a byte now and then still has to finish in time.
struct HttpTimeLimits {
    Duration head = 15s;        ///< the whole header block
    Duration body = 30s;        ///< one read of the body
    Duration whole_body = 60s;  ///< the whole body
};

/// Makes one request of its bytes as they come, in bounded memory and without waiting for anything: the connection
/// feeds it what it reads, and a test or fuzz target whole texts.
class HttpRequestParser {
public:
    /// Room for the next read, which `filled` then counts.
    std::span<char> room();
    void filled(size_t size);
    void feed(std::string_view bytes);

    /// The head, once it has come whole; none while more is needed.
    std::optional<HttpRead<HttpHead>> head();
    /// What the head says of the body. Unless `keep` is set the body is held to the same limits but dropped, so that
    /// a stranger takes no memory.
    std::optional<HttpRefusal> start_body(const HttpHead& head, bool keep);
    /// The body, once it has come whole; none while more is needed.
    std::optional<HttpRead<std::string>> body();
    /// What the end of the stream makes of the body so far: a counted body that ends early is taken as it is.
    HttpRead<std::string> body_at_end() const;
    /// What a read that failed makes of the body so far.
    HttpRefusal body_read_failed(const CoreError& error) const;

private:
    enum class Part { head, counted, chunk_size, chunk_data, chunk_end, done };

    std::string_view unread() const { return std::string_view(buffer_).substr(consumed_); }
    /// Moves up to `left_` bytes of what is held to the body.
    void take();

    Part part_ = Part::head;
    std::string buffer_;
    size_t consumed_ = 0;
    size_t held_ = 0;      ///< of the buffer, before the room of a read
    size_t searched_ = 0;  ///< of what is unread, for the end of the head or of a chunk's size
    uint64_t left_ = 0;    ///< of the counted body, or of the chunk's data or its end
    uint64_t space_ = 0;   ///< for more chunks
    bool keep_ = false;
    std::string body_;
};

/// A whole request, its body as the head says; for fuzzing and tests.
HttpRead<std::pair<HttpHead, std::string>> parse_http_request(std::string_view bytes);

/// Reads the one request of a connection, leniently and in bounded memory, in the time that `limits` give.
class HttpRequestReader {
public:
    HttpRequestReader(ByteStream& stream, HttpTimeLimits limits) : stream_(stream), limits_(limits) {}

    Async<HttpRead<HttpHead>> read_head();

    /// Unless `keep` is set the body is held to the same limits but dropped, so that a stranger takes no memory.
    Async<HttpRead<std::string>> read_body(const HttpHead& head, bool keep);

private:
    /// Reads more into the parser. False at the end of the stream.
    Task<bool> fill(Duration limit);

    ByteStream& stream_;
    const HttpTimeLimits limits_;
    HttpRequestParser parser_;
    std::chrono::steady_clock::time_point deadline_;
};

}  // namespace tessaron::mcp
