/*
 * Starts child processes on Windows and gathers what they print. A LaunchCommand becomes one
 * quoted command line and one sorted environment block, which start_child hands to CreateProcessW
 * along with a single extended attribute. capture_output ties the pieces together: it makes a
 * pipe, lets the child inherit only the far end, drops its own copy of that end and reads until
 * the output stops. Failures come back as values.
 */
#include "platform/windows/child_process.h"

#include <array>
#include <atomic>
#include <map>

#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/windows/security.h"

namespace tessaron::platform::windows {
namespace {

constexpr DWORD pipe_buffer_size = 64 * 1024;
constexpr std::size_t largest_capture = 1 << 20;

/// Backslashes are special only before a quotation mark.
std::wstring quote(const std::wstring& argument) {
    // An empty argument needs quotes too, or it would vanish from the line.
    if (!argument.empty() && argument.find_first_of(L" \t\n\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t character : argument) {
        // The backslashes before a quotation mark are already written once, so this doubles them
        // and adds one for the mark: a\"b becomes a\\\"b.
        if (character == L'"') quoted.append(backslashes + 1, L'\\');
        quoted += character;
        backslashes = character == L'\\' ? backslashes + 1 : 0;
    }
    return quoted.append(backslashes, L'\\') + L'"';
}

/// The entries in the order of their names, which ignore case; each ends with a NUL.
std::wstring environment_block(const LaunchCommand& command) {
    const auto by_name = [](const std::wstring& left, const std::wstring& right) {
        return ::CompareStringOrdinal(left.c_str(), -1, right.c_str(), -1, TRUE) == CSTR_LESS_THAN;
    };
    std::map<std::wstring, std::wstring, decltype(by_name)> entries;
    // The search starts at 1 because some names begin with the sign: =C:=C:\work is filed under
    // =C:. A later entry replaces one whose name differs only in case.
    const auto add = [&](const std::wstring& entry) { entries[entry.substr(0, entry.find(L'=', 1))] = entry; };

    const std::unique_ptr<wchar_t, decltype(&::FreeEnvironmentStringsW)> ours(::GetEnvironmentStringsW(),
                                                                              &::FreeEnvironmentStringsW);
    for (const wchar_t* entry = ours.get(); entry && *entry != L'\0'; entry += std::wcslen(entry) + 1) add(entry);
    for (const std::string& name : withheld_variables()) entries.erase(to_wide(name));
    // Added last, so the command's own values win over inherited ones and may bring back a
    // withheld name.
    for (const auto& [name, value] : command.environment) add(to_wide(name + '=' + value));

    std::wstring block;
    // The string's own terminator supplies the second NUL that ends the block.
    for (const auto& [name, entry] : entries) block += entry + L'\0';
    return block;
}

}  // namespace

IoResult<ChildPipe> create_child_pipe(PipeDirection direction) {
    static std::atomic<unsigned> pipes;
    const auto name =
        LR"(\\.\pipe\tessaron-)" + std::to_wstring(::GetCurrentProcessId()) + L'-' + std::to_wstring(++pipes);
    auto security = Security::create(Access::owner_only);
    if (!security) return std::unexpected(security.error());

    const bool to_child = direction == PipeDirection::to_child;
    const DWORD mode =
        (to_child ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND) | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE;
    Handle ours = adopt(::CreateNamedPipeW(name.c_str(), mode, PIPE_REJECT_REMOTE_CLIENTS, 1, pipe_buffer_size,
                                           pipe_buffer_size, 0, security->attributes()));
    if (!ours) return last_error();
    // Opened at once, which takes up the single instance. The handle is not inheritable until
    // capture_output marks it so.
    Handle theirs = adopt(
        ::CreateFileW(name.c_str(), to_child ? GENERIC_READ : GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!theirs) return last_error();
    return ChildPipe{Stream(std::move(ours)), std::move(theirs)};
}

std::wstring command_line(const LaunchCommand& command) {
    std::wstring line = quote(command.program.native());
    for (const std::string& argument : command.arguments) line += L' ' + quote(to_wide(argument));
    return line;
}

IoResult<Handle> start_child(const LaunchCommand& command, const Path& folder, StartAttribute attribute,
                             HANDLE output) {
    // The first call below fails as expected and only fills in the size.
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<std::byte> storage(size);
    const auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) return last_error();
    // Declared after storage, so the list is deleted while its memory still stands.
    const std::unique_ptr<void, void (*)(void*)> owned_list(
        list, [](void* owned) { ::DeleteProcThreadAttributeList(static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(owned)); });
    if (!::UpdateProcThreadAttribute(list, 0, attribute.kind, attribute.value, attribute.size, nullptr, nullptr)) {
        return last_error();
    }

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;  // Even when null, or the child would be given ours.
    startup.StartupInfo.hStdOutput = output;
    startup.lpAttributeList = list;
    const DWORD flags = EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT | (output ? CREATE_NO_WINDOW : 0);
    std::wstring line = command_line(command);
    std::wstring environment = environment_block(command);
    const wchar_t* start_in = is_folder(folder) ? folder.c_str() : nullptr;
    PROCESS_INFORMATION child{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, output != nullptr, flags, environment.data(),
                          start_in, &startup.StartupInfo, &child)) {
        return last_error();
    }
    ::CloseHandle(child.hThread);
    return Handle(child.hProcess);
}

std::optional<std::string> capture_output(const LaunchCommand& command, std::chrono::milliseconds limit) {
    auto pipe = create_child_pipe(PipeDirection::from_child);
    if (!pipe) return std::nullopt;
    HANDLE output = pipe->theirs.get();
    ::SetHandleInformation(output, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    const auto child = start_child(command, {}, {PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &output, sizeof output}, output);
    // While we held a copy of the child's end, the pipe would not report its end after the child
    // exits.
    pipe->theirs = {};
    if (!child) return std::nullopt;

    std::string text;
    std::array<char, 4096> buffer{};
    while (text.size() < largest_capture) {
        // The limit is for each read, not for the whole run. A timeout, an error and the end of
        // the output all stop the loop.
        const std::size_t count = pipe->ours.read_some(buffer, limit).value_or(0);
        if (count == 0) break;
        text.append(buffer.data(), count);
    }
    DWORD exit_code = STILL_ACTIVE;
    ::WaitForSingleObject(child->get(), static_cast<DWORD>(limit.count()));
    ::GetExitCodeProcess(child->get(), &exit_code);
    // A child that outlasts another limit is ended, and since exit_code still holds STILL_ACTIVE
    // the result is nothing.
    if (exit_code == STILL_ACTIVE) ::TerminateProcess(child->get(), 1);
    return exit_code == 0 ? std::optional(text) : std::nullopt;
}

}  // namespace tessaron::platform::windows
