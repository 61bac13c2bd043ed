#pragma once

#include "net/proxy.h"

namespace tessaron::ssh {

/// How long each step of a connection may take.
struct Limits {
    net::ProxyLimits proxy;
    Duration dial = 20s;
    Duration jump_forward = 20s;
    Duration handshake = 140s;  ///< Includes the wait for a host-key prompt.
    /// From the connection to the end of the key exchange: a server that is silent or talks without end is cut short,
    /// well before a prompt would time out.
    Duration key_exchange = 20s;
    Duration prompt = 120s;
    Duration login_reply = 120s;  ///< Long enough for a second factor that is confirmed on another device.
    Duration agent = 20s;
    Duration channel_request = 20s;
    Duration disconnect = 5s;
    Duration jump_disconnect = 3s;
};

}  // namespace tessaron::ssh
