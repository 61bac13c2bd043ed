#pragma once

#include <map>
#include <optional>

#include "base/task.h"
#include "http/curl_api.h"

namespace tessaron::http {

/// Drives one libcurl transfer from a coroutine. libcurl runs only inside `step`, so a reader that pauses holds the
/// server back. Private to this library.
class CurlLoop {
public:
    CurlLoop();
    CurlLoop(const CurlLoop&) = delete;
    CurlLoop& operator=(const CurlLoop&) = delete;
    ~CurlLoop();

    /// libcurl, or why it is missing; the other members may be used only where it is there.
    const Result<const CurlApi*>& api() const { return api_; }
    const CurlApi& curl() const { return **api_; }
    /// To be configured before `start`.
    CURL* handle() const { return easy_; }
    Result<void> start();

    /// Waits for one of libcurl's sockets or its timer, and lets it act.
    Task<void> step();
    /// None until the transfer has ended.
    std::optional<CURLcode> result() const { return result_; }

private:
    static int on_socket(CURL*, curl_socket_t socket, int interest, void* self, void*);
    Task<void> wait_for_anything();

    Result<const CurlApi*> api_;
    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    std::map<curl_socket_t, int> interests_;
    std::optional<CURLcode> result_;
};

}  // namespace tessaron::http
