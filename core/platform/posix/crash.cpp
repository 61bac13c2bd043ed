#include "platform/crash.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace tessaron::platform {
namespace {

struct FatalSignal {
    int number;
    std::string_view description;
    struct sigaction previous{};
};

std::array<FatalSignal, 5> fatal_signals{{
    {SIGSEGV, "SIGSEGV (Segmentation fault)"},
    {SIGBUS, "SIGBUS (Bus error)"},
    {SIGILL, "SIGILL (Illegal instruction)"},
    {SIGFPE, "SIGFPE (Arithmetic error)"},
    {SIGABRT, "SIGABRT (Aborted)"},
}};

constexpr unsigned handler_limit_seconds = 10;
std::atomic<FaultHandler> fault_handler;

void on_fatal_signal(int number, siginfo_t* info, void* /*context*/) {
    std::string_view description;
    for (const FatalSignal& signal : fatal_signals) {
        ::sigaction(signal.number, &signal.previous, nullptr);
        if (signal.number == number) description = signal.description;
    }
    if (const FaultHandler handler = fault_handler.exchange(nullptr)) {
        // The handler allocates, and the fault may have struck while the allocator's lock was held.
        ::alarm(handler_limit_seconds);
        handler(description);
        ::alarm(0);
    }
    // A true fault strikes again on return, with its own details; a signal that was sent must be sent again.
    if (info->si_code <= 0) std::raise(number);
}

std::string demangled(const char* symbol) {
    const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(symbol, nullptr, nullptr, nullptr),
                                                           &std::free);
    return name ? name.get() : symbol;
}

/// The module and offset are what a symbolizer needs; the name is known only for exported functions.
void describe_frame(std::ostream& out, void* address) {
    Dl_info found{};
    if (::dladdr(address, &found) == 0) {
        out << address;
        return;
    }
    const auto offset = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(found.dli_fbase);
    out << found.dli_fname << "+0x" << std::hex << offset << std::dec;
    if (found.dli_sname != nullptr) out << ' ' << demangled(found.dli_sname);
}

}  // namespace

std::string stack_trace() {
    std::array<void*, 128> frames{};
    const auto count = static_cast<std::size_t>(::backtrace(frames.data(), frames.size()));
    std::ostringstream text;
    for (std::size_t index = 0; index < count; ++index) {
        text << (index == 0 ? "" : "\n") << index << ": ";
        describe_frame(text, frames[index]);
    }
    return text.str();
}

void install_fault_handler(FaultHandler handler) {
    // The first trace loads the unwinder, which is better not left to a damaged process.
    stack_trace();
    fault_handler = handler;

    // With a stack of its own the handler can report that this thread's stack ran out.
    static std::array<char, 256 * 1024> spare_stack;
    const stack_t stack{.ss_sp = spare_stack.data(), .ss_flags = 0, .ss_size = spare_stack.size()};
    ::sigaltstack(&stack, nullptr);

    struct sigaction action{};
    action.sa_sigaction = on_fatal_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (FatalSignal& signal : fatal_signals) ::sigaction(signal.number, &action, &signal.previous);
}

}  // namespace tessaron::platform
