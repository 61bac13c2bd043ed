#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/task.h"

namespace tessaron::http {

struct Header {
    std::string name;
    std::string value;
};

struct Request {
    std::string method = "GET";
    std::string url;  ///< http or https
    std::vector<Header> headers;
    /// Headers that go to the origin of `url` alone: a redirect to another scheme, host or port drops them.
    std::vector<Header> credentials;
    std::optional<std::string> body;
};

struct Options {
    std::string user_agent;
    Duration connect_limit = 10s;
    /// For the whole exchange: redirects and the reading of the body included.
    Duration total_limit = 30s;
    /// With 0 a redirect is the response; otherwise one too many is an error.
    size_t max_redirects = 10;
    size_t max_body_size = size_t{64} << 20;
};

struct ResponseHead {
    int status = 0;
    std::vector<Header> headers;

    bool is_success() const { return status >= 200 && status < 300; }
    /// In order; `name` may have any ASCII case.
    std::vector<std::string_view> values_of(std::string_view name) const;
};

}  // namespace tessaron::http
