#pragma once

#include "crypto/secret.h"

// The account file, which is the only place where a sign-in is kept. Every call that takes the storage blocks.

namespace tessaron {
struct CoreStorage;
}

namespace tessaron::cloud {

/// The tokens are in clear here, and encrypted under the vault key in the file.
struct StoredAccount {
    std::string sub;
    std::string name;
    std::string email;
    std::string role;
    Secret access_token;
    Secret refresh_token;
    uint64_t expires_at = 0;

    void keys(auto& key) {
        key("sub", sub, json::required);
        key("name", name, json::required);
        key("email", email, json::required);
        key("role", role, json::required);
        key("accessToken", access_token, json::required);
        key("refreshToken", refresh_token, json::required);
        key("expiresAt", expires_at, json::required);
    }
};

/// What the front end may know. `logged_in` does not say that the service still honours the tokens.
struct AccountStatus {
    bool logged_in = false;
    std::string sub;
    std::string name;
    std::string email;
    std::string role;

    void keys(auto& key) {
        key("loggedIn", logged_in);
        key("sub", sub);
        key("name", name);
        key("email", email);
        key("role", role);
    }
};

/// None for a file that is missing or of no use, which is left alone. Tokens found in clear are encrypted at once.
std::optional<StoredAccount> load_stored_account(const CoreStorage& storage);
Result<void> save_stored_account(const CoreStorage& storage, StoredAccount account);
/// A missing file is no error.
Result<void> delete_stored_account(const CoreStorage& storage);

AccountStatus account_status_from_stored(const std::optional<StoredAccount>& account);
AccountStatus load_account_status(const CoreStorage& storage);

}  // namespace tessaron::cloud
