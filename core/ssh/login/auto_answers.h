#pragma once

#include <span>

#include "crypto/secret.h"
#include "ssh/prompts.h"

namespace tessaron::ssh {

/// Answers the login questions that it recognises: with the password and with a one-time code, once each.
class AutoAnswers {
public:
    /// Either may be empty. Both must outlive this object.
    AutoAnswers(std::string_view password, std::string_view totp_secret)
        : password_(password), totp_secret_(totp_secret) {}

    /// The answers to a whole round, or none, and then nothing is used up.
    std::optional<std::vector<Secret>> answer(std::span<const AuthPromptItem> round, uint64_t unix_seconds);

private:
    std::optional<Secret> answer_one(const AuthPromptItem& item, uint64_t unix_seconds);

    // Emptied by their use.
    std::string_view password_;
    std::string_view totp_secret_;
};

}  // namespace tessaron::ssh
