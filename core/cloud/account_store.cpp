/*
 * Reads, writes and removes the account file, converting the tokens between their encrypted form
 * on disk and clear text in memory. Loading may write as well, when it finds a token in clear. The
 * status for the front end is derived from a loaded account and leaves the tokens out.
 */
#include "cloud/account_store.h"

#include "crypto/stored_secret.h"
#include "platform/file_system.h"
#include "storage/core_storage.h"
#include "storage/file_names.h"
#include "storage/record_io.h"

namespace tessaron::cloud {
namespace {

// An empty token is neither clear nor encrypted, so it is stored as empty.
bool is_in_clear(const Secret& token) {
    return !token.empty() && !is_encrypted_secret(token.text());
}

}  // namespace

std::optional<StoredAccount> load_stored_account(const CoreStorage& storage) {
    auto account = read_record_file<StoredAccount>(storage.data_dir / account_file).value_or(std::nullopt);
    if (!account) return std::nullopt;
    // Has to be noted before the loop, after which both tokens are in clear whatever the file
    // held.
    const bool was_in_clear = is_in_clear(account->access_token) || is_in_clear(account->refresh_token);
    for (Secret* token : {&account->access_token, &account->refresh_token}) {
        auto plain = decrypt_secret(storage.vault_key, token->text());
        // One token that cannot be decrypted makes the whole account count as absent.
        if (!plain) return std::nullopt;
        *token = *std::move(plain);
    }
    // Saving encrypts a copy, so `account` stays in clear for the caller. A failure is ignored:
    // the tokens still work, and the next load tries again.
    if (was_in_clear) std::ignore = save_stored_account(storage, *account);
    return account;
}

Result<void> save_stored_account(const CoreStorage& storage, StoredAccount account) {
    for (Secret* token : {&account.access_token, &account.refresh_token}) {
        if (is_in_clear(*token)) *token = encrypt_secret(storage.vault_key, token->text());
    }
    return with_context(save_record_file(storage.data_dir / account_file, account), "保存账号会话失败");
}

Result<void> delete_stored_account(const CoreStorage& storage) {
    auto removed = with_context(platform::remove_file(storage.data_dir / account_file), "清除本地登录凭证失败");
    return !removed && is_missing_file(removed.error()) ? ok() : removed;
}

AccountStatus account_status_from_stored(const std::optional<StoredAccount>& account) {
    // The expiry time is not looked at, so an account whose token has run out still shows as
    // logged in.
    if (!account || account->access_token.empty()) return {};
    return {true, account->sub, account->name, account->email, account->role};
}

AccountStatus load_account_status(const CoreStorage& storage) {
    return account_status_from_stored(load_stored_account(storage));
}

}  // namespace tessaron::cloud
