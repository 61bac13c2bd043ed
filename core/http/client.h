#pragma once

#include <memory>

#include "http/message.h"

namespace tessaron::http {

class Transfer;

/// A response whose head has arrived. The body is received only as it is read; dropping it ends the exchange.
class Response : public ResponseHead {
public:
    explicit Response(std::shared_ptr<Transfer> transfer);

    /// The next bytes of the body; empty at its end.
    Task<std::string> read_some();
    /// The rest of the body. It need not be UTF-8.
    Task<std::string> read_all();

private:
    std::shared_ptr<Transfer> transfer_;
};

/// Sends the request and waits for the head of the response, whatever its status. Certificates are verified against
/// the system's store. A time limit that strikes gives the code `timed_out`. No error text holds a header's value.
Task<Response> send(Request request, Options options);

}  // namespace tessaron::http
