#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

namespace tessaron::platform {

enum class KeyStoreKind {
    dpapi,           ///< Windows: the ticket is the secret, encrypted for this user on this machine.
    keychain,        ///< The keychain of another system, which no build of ours opens.
    secret_service,  ///< Linux: the secret lies in the Secret Service, and the ticket names it.
};

enum class KeyStoreError {
    unavailable,  ///< No key store answers in time.
    locked,       ///< It answers, but the user has not unlocked it.
    refused,      ///< It does not know the ticket, or would not take the secret.
};

KeyStoreKind key_store_kind();

/// Gives a secret into the care of the user's key store and returns the ticket, bytes that are safe to keep in a file.
/// The user's keyring lists it under `label`. Never prompts, and returns within `limit`.
std::expected<std::string, KeyStoreError> protect_secret(std::string_view secret, std::string_view label,
                                                         std::chrono::milliseconds limit);

/// The secret that a ticket stands for. Never prompts, and returns within `limit`.
std::expected<std::string, KeyStoreError> recover_secret(std::string_view ticket, std::chrono::milliseconds limit);

/// Gives up a ticket that will never be used, so that the user's keyring does not keep its secret.
void discard_secret(std::string_view ticket, std::chrono::milliseconds limit);

}  // namespace tessaron::platform
