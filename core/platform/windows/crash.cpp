/*
 * Reports a fatal fault once through an installed handler, and describes the call stack as text.
 * System exceptions arrive through the unhandled exception filter and aborts through SIGABRT; both
 * end in report, which takes the handler out of the shared atomic, so only the first to get there
 * is reported. Until install_fault_handler has run, report does nothing.
 */
#include "platform/crash.h"

#include <array>
#include <atomic>
#include <csignal>
#include <sstream>

#include "platform/windows/win32.h"

namespace tessaron::platform {
namespace {

constexpr DWORD handler_limit_ms = 10'000;

std::atomic<FaultHandler> fault_handler;
LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = nullptr;

void report(std::string_view description) {
    const FaultHandler handler = fault_handler.exchange(nullptr);
    if (handler == nullptr) return;
    // The handler allocates, and the fault may have struck while the heap's lock was held.
    const WAITORTIMERCALLBACK give_up = [](void*, BOOLEAN) { ::TerminateProcess(::GetCurrentProcess(), 3); };
    // A handler stuck on that lock would hang the process, so the timer ends it after ten seconds;
    // a handler that returns in time cancels the timer.
    HANDLE timer = nullptr;
    ::CreateTimerQueueTimer(&timer, nullptr, give_up, nullptr, handler_limit_ms, 0, WT_EXECUTEONLYONCE);
    handler(description);
    if (timer != nullptr) ::DeleteTimerQueueTimer(nullptr, timer, nullptr);
}

std::string_view describe(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION: return "EXCEPTION_ACCESS_VIOLATION (Access violation)";
        case EXCEPTION_STACK_OVERFLOW: return "EXCEPTION_STACK_OVERFLOW (Stack overflow)";
        case EXCEPTION_ILLEGAL_INSTRUCTION: return "EXCEPTION_ILLEGAL_INSTRUCTION (Illegal instruction)";
        case EXCEPTION_INT_DIVIDE_BY_ZERO: return "EXCEPTION_INT_DIVIDE_BY_ZERO (Arithmetic error)";
        default: return "unhandled system exception";
    }
}

LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS* fault) {
    // A C++ exception passes here on its way to std::terminate, which knows more about it.
    const DWORD code = fault->ExceptionRecord->ExceptionCode;
    // Codes with this bit set belong to applications: 0xE06D7363, a Microsoft C++ exception, has
    // it and is passed over, while 0xC0000005, an access violation, does not.
    if ((code & APPLICATION_ERROR_MASK) == 0) report(describe(code));
    return previous_filter != nullptr ? previous_filter(fault) : EXCEPTION_CONTINUE_SEARCH;
}

/// The module and offset are what a symbolizer needs.
void describe_frame(std::ostream& out, void* address) {
    HMODULE module = nullptr;
    std::array<wchar_t, MAX_PATH> name{};
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<const wchar_t*>(address), &module);
    if (module != nullptr) ::GetModuleFileNameW(module, name.data(), name.size() - 1);
    // For an address outside any module the name stays empty and the base null, so the plain
    // address is printed.
    const auto offset = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(module);
    out << windows::to_utf8(name.data()) << "+0x" << std::hex << offset << std::dec;
}

}  // namespace

std::string stack_trace() {
    std::array<void*, 128> frames{};
    const std::size_t count = ::CaptureStackBackTrace(0, frames.size(), frames.data(), nullptr);
    std::ostringstream text;
    for (std::size_t index = 0; index < count; ++index) {
        text << (index == 0 ? "" : "\n") << index << ": ";
        describe_frame(text, frames[index]);
    }
    return text.str();
}

void install_fault_handler(FaultHandler handler) {
    fault_handler = handler;
    // Keeps stack free for the filter after an overflow, on the calling thread only.
    ULONG spare_stack = 64 * 1024;
    ::SetThreadStackGuarantee(&spare_stack);
    // This must run once: a second call would record our own filter as its predecessor, and it
    // would then call itself without end.
    previous_filter = ::SetUnhandledExceptionFilter(on_unhandled_exception);
    std::signal(SIGABRT, [](int) { report("SIGABRT (Aborted)"); });
}

}  // namespace tessaron::platform
