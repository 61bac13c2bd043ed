/*
 * Supplies the Windows side of handles, wiping and paths, with the text conversions and the pipe
 * opening that other code builds on. Paths cross between UTF-8 and UTF-16 through `to_wide` and
 * `to_utf8`, which size their buffer for the worst case, convert once and cut it to the length
 * written. Empty text comes out empty, as the system call then reports zero.
 */
#include "platform/windows/win32.h"

#include "platform/path.h"
#include "platform/wipe.h"

namespace tessaron::platform {

Handle::~Handle() {
    if (*this) ::CloseHandle(native_);
}

void wipe(void* data, std::size_t size) {
    ::SecureZeroMemory(data, size);
}

Path path_from_utf8(std::string_view text) {
    return windows::to_wide(text);
}

std::string path_to_utf8(const Path& path) {
    return windows::to_utf8(path.native());
}

std::wstring windows::to_wide(std::string_view utf8) {
    // One unit per byte is enough: é takes 2 bytes and 1 unit, an emoji 4 bytes and 2 units.
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                      static_cast<int>(wide.size())));
    return wide;
}

std::string windows::to_utf8(std::wstring_view wide) {
    // Three bytes per unit are enough: € takes 1 unit and 3 bytes, a surrogate pair 2 units and 4
    // bytes.
    std::string utf8(3 * wide.size(), '\0');
    utf8.resize(::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                                      static_cast<int>(utf8.size()), nullptr, nullptr));
    return utf8;
}

IoResult<Handle> windows::open_overlapped(const std::wstring& name) {
    // Whoever serves a pipe may learn who we are, but may not act as us.
    constexpr DWORD flags = FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;
    Handle handle =
        adopt(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, flags, nullptr));
    if (!handle) return last_error();
    return handle;
}

}  // namespace tessaron::platform
