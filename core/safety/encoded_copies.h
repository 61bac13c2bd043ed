#pragma once

#include <functional>
#include <optional>
#include <string_view>

// Text that carries other bytes in base64, base32 or hex, as `base64 id_ed25519` or `xxd -p` write them, line breaks
// and all, or in the escapes of URLs, markup and code.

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

/// The text with the escapes that carry bytes read, `%2d`, `&#45;` and `&#x2d;`, `\055`, `\x2d` and `\u002d`, where
/// it holds any; nothing where it holds none.
std::optional<std::string> unescaped_text(std::string_view text);

}  // namespace tessaron
