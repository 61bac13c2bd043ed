#include "platform/shared_library.h"

#include <dlfcn.h>

namespace tessaron::platform {

std::expected<SharedLibrary, std::string> SharedLibrary::load(std::initializer_list<const char*> names) {
    std::string tried;
    for (const char* name : names) {
        // Its symbols stay its own: nothing loaded later is to bind to them by chance.
        if (void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL)) return SharedLibrary(handle);
        const char* error = ::dlerror();
        tried += (tried.empty() ? "" : "; ") + std::string(error ? error : name);
    }
    return std::unexpected(tried.empty() ? "no library named" : tried);
}

void* SharedLibrary::find(const char* symbol) const {
    return ::dlsym(handle_, symbol);
}

}  // namespace tessaron::platform
