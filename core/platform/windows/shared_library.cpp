#include "platform/shared_library.h"

#include <windows.h>

#include <system_error>

namespace tessaron::platform {

std::expected<SharedLibrary, std::string> SharedLibrary::load(std::initializer_list<const char*> names) {
    std::string tried;
    for (const char* name : names) {
        // Only the program's folder and the system's: never the working folder, which may be a download's.
        if (HMODULE module = ::LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)) {
            return SharedLibrary(module);
        }
        const std::string error = std::system_category().message(static_cast<int>(::GetLastError()));
        tried += (tried.empty() ? "" : "; ") + std::string(name) + ": " + error;
    }
    return std::unexpected(tried.empty() ? "no library named" : tried);
}

void* SharedLibrary::find(const char* symbol) const {
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), symbol));
}

}  // namespace tessaron::platform
