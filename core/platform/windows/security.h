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

}  // namespace tessaron::platform::windows
