#pragma once

#include <memory>

#include <libssh/libssh.h>

namespace tessaron::ssh {

struct FreeKey {
    void operator()(ssh_key key) const { ssh_key_free(key); }
};

using LibsshKey = std::unique_ptr<ssh_key_struct, FreeKey>;

}  // namespace tessaron::ssh
