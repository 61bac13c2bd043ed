#pragma once

#include "base/record.h"

namespace tessaron {

/// A server's host key that has been accepted.
struct KnownHostRecord {
    std::string host;
    uint16_t port = 22;
    std::string algorithm;
    std::string fingerprint;
    int64_t trusted_at = 0;

    void keys(auto& key) {
        key("host", host);
        key("port", port);
        key("algorithm", algorithm);
        key("fingerprint", fingerprint);
        key("trustedAt", trusted_at);
    }
};

}  // namespace tessaron
