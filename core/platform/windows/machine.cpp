#include "platform/machine.h"

#include <array>

#include "platform/ascii.h"
#include "platform/windows/registry.h"
#include "platform/windows/win32.h"

namespace tessaron::platform {
namespace {

std::optional<std::string> name_from(decltype(&::GetUserNameW) call) {
    std::array<wchar_t, 512> name{};
    DWORD size = name.size();
    if (!call(name.data(), &size)) return std::nullopt;
    return windows::to_utf8(name.data());
}

}  // namespace

std::string_view os_name() {
    return "windows";
}

std::optional<std::string> machine_id() {
    auto values = windows::machine_registry_texts(LR"(SOFTWARE\Microsoft\Cryptography)");
    if (!values) return std::nullopt;
    const std::string guid(ascii::trim((*values)["MachineGuid"]));
    if (guid.size() < 8) return std::nullopt;
    return ascii::lower(guid);
}

std::optional<std::string> host_name() {
    return name_from(::GetComputerNameW);
}

std::optional<std::string> user_name() {
    return name_from(::GetUserNameW);
}

}  // namespace tessaron::platform
