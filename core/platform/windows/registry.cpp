#include "platform/windows/registry.h"

#include <array>

#include "platform/windows/win32.h"

namespace tessaron::platform::windows {

IoResult<std::map<std::string, std::string>> machine_registry_texts(const wchar_t* key_path) {
    HKEY key = nullptr;
    const LSTATUS opened = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_path, 0, KEY_READ | KEY_WOW64_64KEY, &key);
    if (opened != ERROR_SUCCESS) return failure(opened);
    const std::unique_ptr<HKEY__, decltype(&::RegCloseKey)> owned_key(key, &::RegCloseKey);

    std::map<std::string, std::string> texts;
    for (DWORD index = 0;; ++index) {
        std::array<wchar_t, 1024> name{};
        std::array<wchar_t, 1024> data{};
        DWORD name_length = name.size();
        DWORD data_size = sizeof data - sizeof data[0];  // A stored text need not end with a NUL.
        DWORD type = 0;
        const LSTATUS read = ::RegEnumValueW(key, index, name.data(), &name_length, nullptr, &type,
                                             reinterpret_cast<BYTE*>(data.data()), &data_size);
        if (read == ERROR_NO_MORE_ITEMS) return texts;
        if (read == ERROR_MORE_DATA) continue;
        if (read != ERROR_SUCCESS) return failure(read);
        if (type == REG_SZ && data[0] != L'\0') texts[to_utf8(name.data())] = to_utf8(data.data());
    }
}

}  // namespace tessaron::platform::windows
