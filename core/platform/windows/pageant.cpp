#include "platform/windows/pageant.h"

#include <atomic>

#include "platform/agent_message.h"
#include "platform/windows/security.h"

namespace tessaron::platform::windows {
namespace {

constexpr ULONG_PTR request_tag = 0x804e50ba;
constexpr DWORD memory_size = agent_length_size + largest_agent_message;

/// Pageant answers only in memory that its own user owns.
IoResult<Handle> create_shared_memory(const std::string& name) {
    auto security = Security::create(Access::owner_only);
    if (!security) return std::unexpected(security.error());
    Handle memory(::CreateFileMappingA(INVALID_HANDLE_VALUE, security->attributes(), PAGE_READWRITE, 0, memory_size,
                                       name.c_str()));
    if (!memory || ::GetLastError() == ERROR_ALREADY_EXISTS) return last_error();
    return memory;
}

IoResult<> notify(HWND pageant, std::string memory_name, std::chrono::milliseconds limit) {
    COPYDATASTRUCT message{request_tag, static_cast<DWORD>(memory_name.size() + 1), memory_name.data()};
    DWORD_PTR answered = 0;
    if (!::SendMessageTimeoutW(pageant, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&message), SMTO_BLOCK,
                               static_cast<UINT>(limit.count()), &answered)) {
        return last_error();
    }
    if (answered == 0) return io_failure(std::errc::permission_denied);
    return {};
}

}  // namespace

IoResult<std::string> ask_pageant(std::string_view request, std::chrono::milliseconds limit) {
    if (request.size() > largest_agent_message) return io_failure(std::errc::message_size);
    const HWND pageant = ::FindWindowW(L"Pageant", L"Pageant");
    if (pageant == nullptr) return io_failure(std::errc::no_such_file_or_directory);

    static std::atomic<unsigned> requests;
    const auto name = "PageantRequest" + std::to_string(::GetCurrentProcessId()) + '-' + std::to_string(++requests);
    const auto memory = create_shared_memory(name);
    if (!memory) return std::unexpected(memory.error());
    const std::unique_ptr<char, decltype(&::UnmapViewOfFile)> view(
        static_cast<char*>(::MapViewOfFile(memory->get(), FILE_MAP_WRITE, 0, 0, 0)), &::UnmapViewOfFile);
    if (!view) return last_error();

    frame_agent_message(request).copy(view.get(), memory_size);
    if (const auto notified = notify(pageant, name, limit); !notified) return std::unexpected(notified.error());
    const auto length = agent_message_length({view.get(), agent_length_size});
    if (!length) return std::unexpected(length.error());
    return std::string(view.get() + agent_length_size, *length);
}

}  // namespace tessaron::platform::windows
