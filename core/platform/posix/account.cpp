#include "platform/posix/account.h"

#include <pwd.h>
#include <unistd.h>

#include <array>

namespace tessaron::platform::posix {

Account current_account() {
    std::array<char, 16 * 1024> strings{};
    passwd entry{};
    passwd* found = nullptr;
    ::getpwuid_r(::getuid(), &entry, strings.data(), strings.size(), &found);
    if (found == nullptr) return {};
    return {.name = entry.pw_name, .home = entry.pw_dir, .shell = entry.pw_shell};
}

}  // namespace tessaron::platform::posix
