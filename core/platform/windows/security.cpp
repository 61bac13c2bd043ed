#include "platform/windows/security.h"

#include <aclapi.h>
#include <sddl.h>

#include <array>

namespace tessaron::platform::windows {
namespace {

/// The account's SID lies in the buffer after the record that points to it, so the two are never copied.
struct CurrentUser {
    TOKEN_USER user;
    BYTE sid[SECURITY_MAX_SID_SIZE];
};

IoResult<> read_current_user(CurrentUser& found) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return last_error();
    const Handle owned_token(token);
    DWORD size = 0;
    return checked(::GetTokenInformation(token, TokenUser, &found, sizeof found, &size));
}

IoResult<std::wstring> current_user_sid() {
    CurrentUser found{};
    if (const auto read = read_current_user(found); !read) return std::unexpected(read.error());
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(found.user.User.Sid, &text)) return last_error();
    const LocalMemory owned_text(text);
    return text;
}

/// The accounts that may do anything on the machine anyway, as root may on others: the system, the administrators
/// and the installer's service.
bool is_systems(PSID sid) {
    constexpr std::array kinds{WinLocalSystemSid, WinBuiltinAdministratorsSid};
    for (const WELL_KNOWN_SID_TYPE kind : kinds) {
        if (::IsWellKnownSid(sid, kind)) return true;
    }
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text)) return false;
    const LocalMemory owned_text(text);
    return std::wstring_view(text) == L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
}

/// "OWNER RIGHTS" stands for whoever owns the object.
bool is_owners(PSID sid, PSID user) {
    return ::EqualSid(sid, user) || ::IsWellKnownSid(sid, WinCreatorOwnerRightsSid);
}

constexpr ACCESS_MASK reading = FILE_READ_DATA | GENERIC_READ | GENERIC_ALL;
constexpr ACCESS_MASK changing_file =
    FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
/// Adding to a folder replaces nothing in it; removing, renaming or changing who may does.
constexpr ACCESS_MASK changing_folder = FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_ALL;

}  // namespace

IoResult<Ownership> ownership_of(HANDLE handle, bool folder) {
    CurrentUser user{};
    if (const auto read = read_current_user(user); !read) return std::unexpected(read.error());
    PSID owner = nullptr;
    PACL access = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD read = ::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                         &owner, nullptr, &access, nullptr, &descriptor);
    if (read != ERROR_SUCCESS) return failure(read);
    const LocalMemory owned_descriptor(descriptor);
    PSID self = user.user.User.Sid;
    Ownership found;
    if (owner && ::EqualSid(owner, self)) {
        found.owner = Owner::user;
    } else if (owner && is_systems(owner)) {
        found.owner = Owner::system;
    }
    // No list at all admits everyone to everything.
    if (!access) {
        found.others = 066;
        return found;
    }
    const ACCESS_MASK changing = folder ? changing_folder : changing_file;
    for (DWORD index = 0; index < access->AceCount; ++index) {
        void* rule = nullptr;
        if (!::GetAce(access, index, &rule)) return last_error();
        const auto* header = static_cast<const ACE_HEADER*>(rule);
        // A rule that the object only hands down, and one that denies, give nobody more.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0) {
            // Kinds of rules that are not read here may allow anything.
            if (header->AceType != ACCESS_DENIED_ACE_TYPE && header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
                found.others |= 066;
            }
            continue;
        }
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(rule);
        PSID who = const_cast<DWORD*>(&allowed->SidStart);
        if (is_owners(who, self) || is_systems(who)) continue;
        if ((allowed->Mask & reading) != 0) found.others |= 044;
        if ((allowed->Mask & changing) != 0) found.others |= 022;
    }
    return found;
}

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
