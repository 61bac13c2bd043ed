#pragma once

#include "base/guarded.h"
#include "crypto/secret.h"
#include "crypto/vault_key.h"
#include "storage/folder_owner.h"
#include "storage/host.h"
#include "storage/known_host.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "storage/snippet.h"

namespace tessaron {

/// The saved secrets in clear, with the versions of the records they were decrypted from.
struct SavedSecretCache {
    std::shared_ptr<const std::vector<HostConfig>> hosts;
    std::shared_ptr<const AppSettings> settings;
    std::shared_ptr<const std::vector<Secret>> secrets;
};

/// An open data folder. Its operations are in host_store.h, settings_store.h, snippet_store.h and known_host_store.h.
struct CoreStorage {
    FolderOwner owner;
    const Path data_dir;
    const VaultKey vault_key;
    RecordFile<std::vector<HostConfig>> hosts;
    RecordFile<std::vector<Snippet>> snippets;
    RecordFile<std::vector<KnownHostRecord>> known_hosts;
    RecordFile<AppSettings> settings;
    /// For `known_saved_secrets`.
    mutable Guarded<SavedSecretCache> saved_secret_cache;
};

/// Takes the folder for this process, removes what an earlier one left half-written and creates what is missing. A
/// file that is there but cannot be read is an error and is left untouched, so that defaults never replace a user's
/// records; so is a missing vault key beside values encrypted under it. A folder that another process holds is
/// refused (`is_folder_in_use`).
Result<std::shared_ptr<CoreStorage>> open_core_storage(const Path& data_dir);

/// `RecordFile::follow_other_writers` for every file. It blocks.
Result<void> follow_other_writers(CoreStorage& storage);

}  // namespace tessaron
