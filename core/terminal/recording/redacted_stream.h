#pragma once

#include <string>
#include <string_view>

#include "storage/host_store.h"

// A secret reaches a recording in pieces: typed a key at a time, echoed a character at a time, or in two reads of the
// output. Each stream is redacted over the text that it forms, not piece by piece.

namespace tessaron {

/// Holds output back until its line is whole, and a private key's or a key body's lines until the block ends, so that
/// what is written was redacted as one text. Nothing is held beyond a bound.
class RedactedOutput {
public:
    /// Masks the values of `known` too, whatever their form.
    explicit RedactedOutput(SavedSecretSource known = {}) : known_(std::move(known)) {}

    /// What may be written now, redacted.
    std::string feed(std::string_view text);
    /// All that is held, redacted.
    std::string finish();

private:
    SavedSecretSource known_;
    std::string held_;
};

/// Holds typed input back until its line ends, with Enter or Ctrl+C, and redacts the line.
class RedactedInput {
public:
    explicit RedactedInput(SavedSecretSource known = {}) : known_(std::move(known)) {}

    std::string feed(std::string_view text);
    std::string finish();

private:
    SavedSecretSource known_;
    std::string line_;
};

/// The text with the values of `known` masked and every form of a secret redacted.
std::string redact_known(const SavedSecretSource& known, std::string_view text);

}  // namespace tessaron
