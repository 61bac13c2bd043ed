#pragma once

#include <array>
#include <memory>

#include "http/curl_loop.h"
#include "http/message.h"

namespace tessaron::http {

/// One request and its response, without redirects. Private to this library.
class Transfer {
public:
    static Result<std::shared_ptr<Transfer>> create(const Request& request, const Options& options);

    explicit Transfer(size_t max_body_size) : body_room_(max_body_size) {}

    Task<void> receive_head();
    const ResponseHead& head() const { return head_; }
    /// Empty at the end.
    Task<std::string> receive_body();

private:
    Result<void> configure(const Request& request, const Options& options);
    Result<void> add_header(const Header& header);
    bool on_header_line(std::string_view line);
    bool on_body(std::string_view bytes);
    Result<void> outcome() const;

    ResponseHead head_;
    bool head_complete_ = false;
    size_t head_room_ = size_t{256} << 10;
    std::string unread_;
    size_t body_room_;
    std::array<char, CURL_ERROR_SIZE> error_text_{};
    struct FreeList {
        void operator()(curl_slist* list) const;
    };
    std::unique_ptr<curl_slist, FreeList> headers_;
    CurlLoop loop_;  // last, so that libcurl is gone before what it points to
};

}  // namespace tessaron::http
