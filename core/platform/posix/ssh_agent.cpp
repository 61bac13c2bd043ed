#include "platform/ssh_agent.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/agent_message.h"
#include "platform/posix/system_call.h"
#include "platform/process.h"

namespace tessaron::platform {

IoResult<Stream> connect_agent_stream() {
    const std::string path = environment_variable("SSH_AUTH_SOCK").value_or("");
    sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
    if (path.empty()) return io_failure(std::errc::no_such_file_or_directory);
    if (path.size() >= sizeof address.sun_path) return io_failure(std::errc::filename_too_long);
    path.copy(address.sun_path, path.size());

    // A local socket connects at once or not at all, also when it is non-blocking.
    Handle socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket || ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return posix::last_error();
    }
    // An agent that another account runs would learn where the user logs in, and could answer for the user's keys
    // with its own: the variable may be stale, and its socket's name taken by someone else since.
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer ||
        (peer.uid != ::geteuid() && peer.uid != 0)) {
        return io_failure(std::errc::permission_denied);
    }
    return Stream(std::move(socket));
}

IoResult<SshAgent> SshAgent::connect() {
    auto stream = connect_agent_stream();
    if (!stream) return std::unexpected(stream.error());
    return SshAgent(std::move(*stream));
}

IoResult<std::string> SshAgent::exchange(std::string_view request, std::chrono::milliseconds limit) const {
    return exchange_agent_message(*stream_, request, limit);
}

}  // namespace tessaron::platform
