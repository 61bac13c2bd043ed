#pragma once

#include "platform/windows/win32.h"

namespace tessaron::platform::windows {

/// The security attributes for a new object.
class Security {
public:
    /// `owner_only` admits the current user and the system, and inherits no other rights from a folder above.
    static IoResult<Security> create(Access access);

    SECURITY_ATTRIBUTES* attributes() { return &attributes_; }

private:
    explicit Security(PSECURITY_DESCRIPTOR descriptor)
        : descriptor_(descriptor), attributes_{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE} {}

    LocalMemory descriptor_;
    SECURITY_ATTRIBUTES attributes_;
};

/// Who owns the object behind `handle`, and what accounts other than the user, the system and the administrators may
/// do with it by its access list, as the POSIX bits of "group" and "others" say it: 044 when they may read it, 022
/// when they may change, replace or remove it (for a folder: remove or rename what it holds), or change who may.
/// Rules that only folders below inherit count for those alone. Fails when the handle may not read the security
/// information, and the modes are then unknown.
struct Ownership {
    Owner owner = Owner::other;
    std::uint32_t others = 0;
};
IoResult<Ownership> ownership_of(HANDLE handle, bool folder);

}  // namespace tessaron::platform::windows
