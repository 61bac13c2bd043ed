#pragma once

#include <functional>
#include <optional>
#include <string_view>

// Text that carries other bytes in base64 or hex, as `base64 id_ed25519` or `xxd -p` write them, line breaks and all.

namespace tessaron {

/// A run of base64 or hex in a text, and what it may decode to.
struct EncodedCopy {
    size_t start;
    size_t end;
};

/// Calls `judge` with the bytes that each run long enough to hold a secret decodes to, read at every alignment that
/// the run may have been cut at, until `judge` returns true, and then gives that run. Time is linear in the text's
/// length.
std::optional<EncodedCopy> find_encoded_copy(std::string_view text,
                                             const std::function<bool(std::string_view bytes)>& judge);

}  // namespace tessaron
