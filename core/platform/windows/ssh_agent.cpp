/*
 * Talks to the user's SSH agent, over a named pipe where one opens and through Pageant otherwise.
 * The choice falls once, in `connect`: an object that holds a stream keeps using it, and one
 * without asks Pageant at each `exchange`. `connect_agent_stream` has no such second way and
 * passes the pipe's error on.
 */
#include "platform/ssh_agent.h"

#include <thread>

#include "platform/agent_message.h"
#include "platform/process.h"
#include "platform/windows/pageant.h"
#include "platform/windows/win32.h"

namespace tessaron::platform {
namespace {

using namespace windows;
using namespace std::chrono_literals;

constexpr std::string_view pipe_prefix = R"(\\.\pipe\)";
constexpr std::string_view openssh_pipe = R"(\\.\pipe\openssh-ssh-agent)";
constexpr auto busy_limit = 20s;

IoResult<Stream> open_pipe(std::string_view name) {
    const auto deadline = std::chrono::steady_clock::now() + busy_limit;
    while (true) {
        auto pipe = open_overlapped(to_wide(name));
        if (pipe) return Stream(std::move(*pipe));
        // Busy means that the pipe exists but has no free instance, which passes; any other error
        // ends the wait at once.
        const bool is_busy = pipe.error() == failure(ERROR_PIPE_BUSY).error();
        if (!is_busy || std::chrono::steady_clock::now() > deadline) return std::unexpected(pipe.error());
        std::this_thread::sleep_for(50ms);
    }
}

}  // namespace

IoResult<Stream> connect_agent_stream() {
    const std::string named = environment_variable("SSH_AUTH_SOCK").value_or("");
    // A Unix socket path such as `/tmp/agent.1` is no pipe name and gives way to the OpenSSH pipe.
    return open_pipe(named.starts_with(pipe_prefix) ? named : openssh_pipe);
}

IoResult<SshAgent> SshAgent::connect() {
    auto pipe = open_pipe(openssh_pipe);
    return pipe ? SshAgent(std::move(*pipe)) : SshAgent(std::nullopt);
}

IoResult<std::string> SshAgent::exchange(std::string_view request, std::chrono::milliseconds limit) const {
    return stream_ ? exchange_agent_message(*stream_, request, limit) : ask_pageant(request, limit);
}

}  // namespace tessaron::platform
