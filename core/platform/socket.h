#pragma once

#include <utility>

#include "platform/handle.h"
#include "platform/io_result.h"

// What Asio does not do for sockets. Like the libraries that use it, this exists for POSIX only so far.

namespace tessaron::platform {

/// Two local stream sockets that are connected to each other.
IoResult<std::pair<Handle, Handle>> socket_pair();

/// Keeps child processes from inheriting a socket that was opened elsewhere.
void keep_from_children(NativeHandle socket);

/// Whether the process at the other end of a connected local socket runs as this process's user, as the system tells
/// it: a local socket of a name that any account can reach cannot tell callers apart otherwise.
IoResult<bool> peer_is_this_user(NativeHandle socket);

/// A second handle of the socket, to lend to a library that may or may not close it.
IoResult<NativeHandle> lend_socket(NativeHandle socket);

/// Closes `lent`, unless the borrower has done so and the number now means nothing or something else.
void reclaim_socket(NativeHandle socket, NativeHandle lent);

}  // namespace tessaron::platform
