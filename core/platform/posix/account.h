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

}  // namespace tessaron::platform::posix
