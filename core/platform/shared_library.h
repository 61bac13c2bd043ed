#pragma once

#include <expected>
#include <initializer_list>
#include <string>

namespace tessaron::platform {

/// A library of the system loaded while the program runs, for what it needs only now and then. It stays loaded until
/// the program ends, so what it hands out stays valid.
class SharedLibrary {
public:
    /// The first of `names` that the system's loader finds, each a file name that it looks up as for a library the
    /// program links. The error gives each name with what the loader said of it.
    static std::expected<SharedLibrary, std::string> load(std::initializer_list<const char*> names);

    /// The address of a function or variable that the library exports; null where it has none of that name.
    void* find(const char* symbol) const;

private:
    explicit SharedLibrary(void* handle) : handle_(handle) {}
    void* handle_;
};

}  // namespace tessaron::platform
