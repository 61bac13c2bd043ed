#pragma once

#include <functional>

#include "storage/core_storage.h"
#include "storage/host_input.h"
#include "storage/host_view.h"

namespace tessaron {

std::vector<HostView> list_host_views(const CoreStorage& storage);

/// A copy of the host with its secrets in clear, or "host not found: <id>".
Result<HostConfig> get_host_with_secrets(const CoreStorage& storage, std::string_view id);

/// Every secret that the program keeps, in clear: the hosts' credentials, proxy URLs and masked replies, the AI key,
/// the cloud sync secrets and the token of the agent server. One that cannot be decrypted is left out.
std::vector<Secret> saved_secrets(const CoreStorage& storage);

/// The same, decrypted once for each version of the hosts and the settings, so that what is written often (a
/// recording's lines, the audit's entries) can be masked by the values at a bounded cost. Usable from any thread.
std::shared_ptr<const std::vector<Secret>> known_saved_secrets(const CoreStorage& storage);

/// Where a writer takes the saved secrets from when it is written; none gives none.
using SavedSecretSource = std::function<std::shared_ptr<const std::vector<Secret>>()>;

// These save the file, and so block. An edit or deletion that cannot be saved does not take effect: the user is told
// that it failed, and may try again.

Result<HostView> upsert_host_input(CoreStorage& storage, const HostInput& input);
/// Many hosts in one save.
Result<std::vector<HostView>> upsert_host_inputs(CoreStorage& storage, std::span<const HostInput> inputs);

Result<void> delete_host_record(CoreStorage& storage, std::string_view id);

/// Sets `lastConnectedAt` to now. An unknown id is no error: the host may have been deleted meanwhile.
Result<void> record_host_connected(CoreStorage& storage, std::string_view id);

}  // namespace tessaron
