#include "platform/process.h"

#include <array>
#include <atomic>

#include "platform/windows/win32.h"

namespace tessaron::platform {

using namespace windows;

namespace {

const DWORD main_thread = ::GetCurrentThreadId();
thread_local std::array<char, 64> given_thread_name{};

std::function<void()>* termination_asked = nullptr;
std::atomic<int> termination_requests = 0;

/// Runs on a thread that the system starts for it. The first request is answered; a later one ends the process.
BOOL WINAPI on_console_event(DWORD) {
    if (termination_requests++ > 0) return FALSE;
    (*termination_asked)();
    return TRUE;
}

}  // namespace

std::optional<std::string> environment_variable(std::string_view name) {
    const std::wstring wide_name = to_wide(name);
    const auto value = wide_text_from(
        [&](wchar_t* text, DWORD size) { return ::GetEnvironmentVariableW(wide_name.c_str(), text, size); });
    if (!value) return std::nullopt;
    return to_utf8(*value);
}

void set_environment_variable(std::string_view name, std::optional<std::string_view> value) {
    ::SetEnvironmentVariableW(to_wide(name).c_str(), value ? to_wide(*value).c_str() : nullptr);
}

std::uint32_t process_id() {
    return ::GetCurrentProcessId();
}

bool is_process_alive(std::uint32_t id) {
    const Handle process(::OpenProcess(SYNCHRONIZE, FALSE, id));
    if (!process) return ::GetLastError() == ERROR_ACCESS_DENIED;
    return ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

void ignore_broken_pipes() {
    // Such a write is only ever an error here.
}

void on_termination_request(std::function<void()> asked) {
    termination_asked = new std::function<void()>(std::move(asked));
    ::SetConsoleCtrlHandler(on_console_event, TRUE);
}

void raise_open_file_limit() {
    // Handles have no limit of this kind; the C runtime's limit applies to its own streams, which are not used.
}

void keep_heap_lean() {
    // The system's heap returns large blocks by itself.
}

void set_thread_name(std::string_view name) {
    given_thread_name = {};
    name.copy(given_thread_name.data(), given_thread_name.size() - 1);
}

std::string thread_name() {
    if (::GetCurrentThreadId() == main_thread) return "main";
    return given_thread_name[0] != '\0' ? given_thread_name.data() : "unnamed";
}

}  // namespace tessaron::platform
