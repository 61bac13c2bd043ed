#pragma once

#include "sftp/protocol/client.h"

namespace tessaron::sftp {

/// Puts the finished file `partial`, of `size` bytes, in the place of `destination`, with no moment in which neither
/// file is there, or leaves the destination as it was. An error says where each file is.
Task<void> move_into_place(Client& client, const std::string& partial, const std::string& destination, uint64_t size);

}  // namespace tessaron::sftp
