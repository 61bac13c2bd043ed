/*
 * Creates connected local sockets, checks who is at the far end of one, and lends a socket out as
 * a duplicate descriptor that is closed again on reclaim.
 */
#include "platform/socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/system_call.h"

namespace tessaron::platform {

IoResult<std::pair<Handle, Handle>> socket_pair() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) < 0) return posix::last_error();
    return std::pair(Handle(ends[0]), Handle(ends[1]));
}

void keep_from_children(NativeHandle socket) {
    ::fcntl(socket, F_SETFD, FD_CLOEXEC);
}

IoResult<bool> peer_is_this_user(NativeHandle socket) {
    struct ucred peer{};
    socklen_t size = sizeof(peer);
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) < 0) return posix::last_error();
    return size == sizeof(peer) && peer.uid == ::geteuid();
}

IoResult<NativeHandle> lend_socket(NativeHandle socket) {
    const int copy = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return posix::last_error();
    return copy;
}

void reclaim_socket(NativeHandle socket, NativeHandle lent) {
    struct stat ours{};
    struct stat theirs{};
    // The borrower may have closed its copy, and the number may since name another file. It is
    // closed only when device and inode still match those of the original.
    if (::fstat(socket, &ours) < 0 || ::fstat(lent, &theirs) < 0) return;
    if (ours.st_dev == theirs.st_dev && ours.st_ino == theirs.st_ino) ::close(lent);
}

}  // namespace tessaron::platform
