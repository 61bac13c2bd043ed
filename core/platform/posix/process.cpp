#include "platform/process.h"

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <thread>
#include <tuple>

namespace tessaron::platform {
namespace {

// Kept apart from the kernel's name, which a thread inherits from the one that started it.
thread_local std::array<char, 16> given_thread_name{};

/// Carries each signal that asks the process to end from its handler to the thread that answers it.
int termination_pipe[2] = {-1, -1};

void on_termination_signal(int signal) {
    const int saved = errno;
    const auto number = static_cast<unsigned char>(signal);
    std::ignore = ::write(termination_pipe[1], &number, 1);
    errno = saved;
}

/// The next signal number from the pipe.
int next_termination_signal() {
    unsigned char number = 0;
    while (::read(termination_pipe[0], &number, 1) < 0 && errno == EINTR) {
    }
    return number;
}

}  // namespace

std::optional<std::string> environment_variable(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return value;
}

void set_environment_variable(std::string_view name, std::optional<std::string_view> value) {
    if (value) {
        ::setenv(std::string(name).c_str(), std::string(*value).c_str(), 1);
    } else {
        ::unsetenv(std::string(name).c_str());
    }
}

std::uint32_t process_id() {
    return static_cast<std::uint32_t>(::getpid());
}

bool is_process_alive(std::uint32_t id) {
    if (id == 0 || id > std::numeric_limits<pid_t>::max()) return false;
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

void ignore_broken_pipes() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);  // likewise a write past the limit on file sizes
}

void on_termination_request(std::function<void()> asked) {
    if (::pipe2(termination_pipe, O_CLOEXEC) != 0) return;
    struct sigaction action{};
    action.sa_handler = on_termination_signal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
    std::thread([asked = std::move(asked)] {
        next_termination_signal();
        asked();
        const int again = next_termination_signal();
        std::signal(again, SIG_DFL);
        std::raise(again);
    }).detach();
}

void raise_open_file_limit() {
    // The soft limit is often 1024 while the hard one is far higher; only the soft one was kept low for old programs
    // that pass descriptors to select(), which this one does not use.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

void keep_heap_lean() {
#ifdef __GLIBC__
    // After each large free glibc raises the size from which it maps blocks of their own, up to 32 MiB, and the spare
    // memory that each thread's pool keeps to twice that. With some sixty threads, once a few megabytes had passed
    // through each, the heap at rest kept growing to several times what was in use. A fixed limit keeps both small.
    // Blocks up to the largest SFTP packet still come from the pools: mapping each of those cost throughput.
    ::mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
}

void set_thread_name(std::string_view name) {
    given_thread_name = {};
    name.copy(given_thread_name.data(), given_thread_name.size() - 1);
    ::pthread_setname_np(::pthread_self(), given_thread_name.data());
}

std::string thread_name() {
    if (::gettid() == ::getpid()) return "main";
    return given_thread_name[0] != '\0' ? given_thread_name.data() : "unnamed";
}

}  // namespace tessaron::platform
