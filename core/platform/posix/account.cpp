/*
 * Asks the user and group databases who the current user is and whether the process's group is
 * theirs alone. The second answer builds on the first and is kept for the life of the process.
 */
#include "platform/posix/account.h"

#include <grp.h>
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

bool group_is_anothers_primary(unsigned group, const std::string& user) {
    std::array<char, 16 * 1024> strings{};
    passwd entry{};
    passwd* found = nullptr;
    bool anothers = false;
    ::setpwent();
    while (!anothers && ::getpwent_r(&entry, strings.data(), strings.size(), &found) == 0 && found != nullptr) {
        // An account's primary group stands in its user entry, not in the group's member list, so
        // the entries are walked until one matches.
        anothers = entry.pw_gid == group && user != entry.pw_name;
    }
    ::endpwent();
    return anothers;
}

bool group_is_users_alone() {
    static const bool alone = [] {
        const std::string user = current_account().name;
        std::array<char, 64 * 1024> strings{};
        group entry{};
        group* found = nullptr;
        ::getgrgid_r(::getegid(), &entry, strings.data(), strings.size(), &found);
        // A group or user that cannot be looked up counts as shared, the cautious answer.
        if (found == nullptr || user.empty() || user != entry.gr_name) return false;
        for (char** member = entry.gr_mem; *member != nullptr; ++member) {
            if (user != *member) return false;
        }
        return !group_is_anothers_primary(::getegid(), user);
    }();
    return alone;
}

}  // namespace tessaron::platform::posix
