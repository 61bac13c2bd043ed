#pragma once

#include "base/result.h"

// What a process that ended in the middle of a write leaves in the data folder.

namespace tessaron {

/// Removes the temporary files of whole-file writes and the key pairs whose writing never finished. Only for the
/// folder's owner, who knows that nobody is writing them now.
void remove_leftovers(const Path& data_dir);

/// Lies beside a key pair of the managed folder from before its first file is written until after its last, so that
/// the pair can be told from a key the user put there.
Path unfinished_pair_marker(const Path& private_key);

}  // namespace tessaron
