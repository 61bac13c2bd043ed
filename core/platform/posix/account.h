#pragma once

#include <string>

namespace tessaron::platform::posix {

struct Account {
    std::string name;
    std::string home;
    std::string shell;
};

/// The current user's entry in the user database; empty texts when there is none.
Account current_account();

/// Whether the process's group holds nobody but its user: named as the user, with no other member, as systems that give
/// each account a group of its own make it. A group-writable folder of that group is then the user's alone.
bool group_is_users_alone();

}  // namespace tessaron::platform::posix
