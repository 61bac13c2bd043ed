#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
    /// Masks `secret` too from now on, as what was held: an answer to a prompt, which the prompt may have echoed.
    void remember(std::string secret);

private:
    SavedSecretSource known_;
    std::vector<std::string> answers_;
    std::string held_;
};

/// Holds typed input back until its line ends, with Enter or Ctrl+C, and redacts the line.
class RedactedInput {
public:
    explicit RedactedInput(SavedSecretSource known = {}) : known_(std::move(known)) {}

    std::string feed(std::string_view text);
    std::string finish();
    void remember(std::string secret);

private:
    SavedSecretSource known_;
    std::vector<std::string> answers_;
    std::string line_;
};

/// The line that typed keys leave, as a line editor or a prompt makes it; none when the keys cannot be followed.
std::optional<std::string> typed_line(std::string_view keys);

/// The text with the values of `known` and `also` masked and every form of a secret redacted.
std::string redact_known(const SavedSecretSource& known, std::string_view text, std::span<const std::string> also = {});

}  // namespace tessaron
