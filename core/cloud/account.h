#pragma once

#include "base/semaphore.h"
#include "cloud/account_store.h"
#include "cloud/maker_services.h"

namespace tessaron::cloud {

/// The user's sign-in at the maker's account service. It touches nothing in the data folder but the account file, and
/// its errors are worded for the user.
class MakerAccount {
public:
    MakerAccount(const CoreStorage& storage, const MakerServices& services) : storage_(storage), services_(services) {}

    const MakerServices& services() const { return services_; }

    Task<AccountStatus> sign_in(std::string_view account, const Secret& password);
    /// Leaves the new account signed in.
    Task<AccountStatus> sign_up(std::string_view username, const Secret& password, std::string_view email);
    /// Forgets the tokens; the service is not told.
    Task<void> sign_out();
    /// Has the service delete the account for good, and gives its confirmation.
    Task<std::string> delete_account(const Secret& password);

    /// Refreshes the token if it is about to expire. A refresh that the service refuses ends the sign-in.
    Task<Secret> valid_access_token();

private:
    Task<AccountStatus> login(std::string_view path, json::Object credentials);

    const CoreStorage& storage_;
    const MakerServices& services_;
    /// Held by whoever changes the file. A refresh token works only once, and a late refresh must not undo a sign-out.
    Semaphore turn_;
};

}  // namespace tessaron::cloud
