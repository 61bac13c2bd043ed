#pragma once

#include "base/task.h"
#include "cloud/account_store.h"

// The account service's OAuth 2.0 flows. The program drives them itself: no browser opens and no port is listened on.

namespace tessaron::cloud {

/// The first value of `name` that is not empty, as it is written.
std::optional<std::string_view> url_query_param(std::string_view url, std::string_view name);

/// The authorisation-code flow with PKCE. `credentials` go to `path`, which signs in or registers.
Task<StoredAccount> authorize(const std::string& base_url, std::string_view path, json::Object credentials);

/// The account with fresh tokens, or none when the service refuses the refresh token. An outage is an error.
Task<std::optional<StoredAccount>> refresh_tokens(const std::string& base_url, StoredAccount account);

/// Whether the access token will last for a while yet.
bool has_usable_access_token(const StoredAccount& account);

}  // namespace tessaron::cloud
