#pragma once

#include <chrono>
#include <map>
#include <set>
#include <string>

#include "base/byte_stream.h"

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

/// Reads the one request of a connection, leniently and in bounded memory.
class HttpRequestReader {
public:
    HttpRequestReader(ByteStream& stream, HttpTimeLimits limits) : stream_(stream), limits_(limits) {}

    Async<HttpRead<HttpHead>> read_head();

    /// Unless `keep` is set the body is held to the same limits but dropped, so that a stranger takes no memory.
    Async<HttpRead<std::string>> read_body(const HttpHead& head, bool keep);

private:
    /// Reads more into the buffer. False at the end of the stream.
    Task<bool> fill(size_t most, Duration limit);
    /// Moves `size` bytes to `body`, which may be null. False when the stream ends first.
    Task<bool> take(uint64_t size, std::string* body);
    Task<uint64_t> read_chunk_size();
    Task<void> read_chunks(std::string* body);

    std::string_view unread() const { return std::string_view(buffer_).substr(consumed_); }

    ByteStream& stream_;
    const HttpTimeLimits limits_;
    std::string buffer_;
    size_t consumed_ = 0;
    std::chrono::steady_clock::time_point deadline_;
};

}  // namespace tessaron::mcp
