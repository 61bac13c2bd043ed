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

/// Whether the process's group holds nobody but its user: named as the user, with no other member and the own group of
/// no other account, as systems that give each account a group of its own make it. A group-writable folder of that
/// group is then the user's alone.
bool group_is_users_alone();

/// Whether an account other than `user` has `group` as its own: it is in that group, though the group lists nobody.
bool group_is_anothers_primary(unsigned group, const std::string& user);

}  // namespace tessaron::platform::posix
