#include "platform/windows/security.h"

#include <sddl.h>

namespace tessaron::platform::windows {
namespace {

IoResult<std::wstring> current_user_sid() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return last_error();
    const Handle owned_token(token);
    struct {
        TOKEN_USER user;
        BYTE sid[SECURITY_MAX_SID_SIZE];
    } found{};
    DWORD size = 0;
    wchar_t* text = nullptr;
    if (!::GetTokenInformation(token, TokenUser, &found, sizeof found, &size)) return last_error();
    if (!::ConvertSidToStringSidW(found.user.User.Sid, &text)) return last_error();
    const LocalMemory owned_text(text);
    return text;
}

}  // namespace

IoResult<Security> Security::create(Access access) {
    if (access == Access::usual) return Security(nullptr);
    const auto user = current_user_sid();
    if (!user) return std::unexpected(user.error());
    const std::wstring rules = L"O:" + *user + L"D:P(A;OICI;FA;;;" + *user + L")(A;OICI;FA;;;SY)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(rules.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        return last_error();
    }
    return Security(descriptor);
}

}  // namespace tessaron::platform::windows
