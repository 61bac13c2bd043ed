#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_status.h"
#include "platform/handle.h"
#include "platform/io_result.h"

namespace tessaron::platform::windows {

inline std::unexpected<std::error_code> failure(DWORD code) {
    return std::unexpected(std::error_code(static_cast<int>(code), std::system_category()));
}

inline std::unexpected<std::error_code> last_error() {
    return failure(::GetLastError());
}

/// The outcome of a call that reports failure as FALSE and the last error.
inline IoResult<> checked(BOOL succeeded) {
    if (succeeded == FALSE) return last_error();
    return {};
}

/// Takes what a call returned, whichever of the two values it uses for failure.
inline Handle adopt(HANDLE handle) {
    return Handle(handle == INVALID_HANDLE_VALUE ? no_handle : handle);
}

struct FreeLocal {
    void operator()(void* memory) const { ::LocalFree(memory); }
};
using LocalMemory = std::unique_ptr<void, FreeLocal>;

inline constexpr DWORD share_everything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/// Both replace what is not valid with U+FFFD.
std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

/// The text from a call that is given a buffer and its size, and returns the length written, or the size needed, or
/// zero with the last error set.
IoResult<std::wstring> wide_text_from(auto call) {
    for (std::wstring text(MAX_PATH, L'\0');; text.resize(2 * text.size())) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length = call(text.data(), static_cast<DWORD>(text.size()));
        if (length == 0 && ::GetLastError() != ERROR_SUCCESS) return last_error();
        if (length < text.size()) return text.substr(0, length);
    }
}

/// Opens a pipe or a device for reading and writing, in the manner that `Stream` needs.
IoResult<Handle> open_overlapped(const std::wstring& name);

IoResult<FileStatus> status_of(HANDLE file);

}  // namespace tessaron::platform::windows
