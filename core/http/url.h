#pragma once

#include <string>

#include "base/result.h"

namespace tessaron::http {

/// An http or https address, as the client will read it. Decide on these parts, never on a URL's text.
struct Url {
    /// No error quotes the address, which may hold a secret.
    static Result<Url> parse(const std::string& text);

    /// The address that a link or a redirect from this one means.
    Result<Url> resolve(const std::string& reference) const;

    bool has_origin_of(const Url& other) const {
        return scheme == other.scheme && host == other.host && port == other.port;
    }

    std::string text;  ///< normalised
    std::string scheme;
    std::string host;  ///< in lower case; an IPv6 address has its brackets
    uint16_t port = 0;
    std::string path;  ///< without dot segments
};

}  // namespace tessaron::http
