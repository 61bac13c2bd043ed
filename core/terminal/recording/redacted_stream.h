#pragma once

#include <string>
#include <string_view>

// A secret reaches a recording in pieces: typed a key at a time, echoed a character at a time, or in two reads of the
// output. Each stream is redacted over the text that it forms, not piece by piece.

namespace tessaron {

/// Holds output back until its line is whole, and a private key's or a key body's lines until the block ends, so that
/// what is written was redacted as one text. Nothing is held beyond a bound.
class RedactedOutput {
public:
    /// What may be written now, redacted.
    std::string feed(std::string_view text);
    /// All that is held, redacted.
    std::string finish();

private:
    std::string held_;
};

/// Holds typed input back until its line ends, with Enter or Ctrl+C, and redacts the line.
class RedactedInput {
public:
    std::string feed(std::string_view text);
    std::string finish();

private:
    std::string line_;
};

}  // namespace tessaron
