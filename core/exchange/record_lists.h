#pragma once

#include "storage/core_storage.h"
#include "storage/host_input.h"
#include "storage/host_view.h"

// Hosts and snippets in their stored form, on their way out and in.

namespace tessaron {

/// With their secrets in clear, or without them.
Result<std::vector<HostConfig>> hosts_for_export(const CoreStorage& storage, bool include_secrets);

/// With `merge` a record replaces the stored one of its id, or is added; without, the list is replaced. These give the
/// whole list afterwards, change nothing if one record is refused, and block.
Result<std::vector<HostView>> import_hosts_from_json(CoreStorage& storage, std::string_view text, bool merge);
Result<std::vector<Snippet>> import_snippets_from_json(CoreStorage& storage, std::string_view text, bool merge);

// The steps of those two, for a bundle, which prepares every list before it stores any.

Result<std::vector<HostConfig>> read_host_array(std::string_view text);

/// Checks the records, fills in what is blank and encrypts the secrets.
Result<void> prepare_imported_hosts(const VaultKey& key, std::vector<HostConfig>& hosts);
Result<void> prepare_imported_snippets(std::vector<Snippet>& snippets);

/// Where merged records come from. A file may be anyone's, so a record that would change one of the user's own is
/// added beside it. The user's own sync, which the passphrase and its revision vouch for, replaces records by id.
enum class Provenance { file, own_sync };

/// A merged host keeps the stored secrets that it lacks only on the same route to the same login.
Result<void> store_imported_hosts(CoreStorage& storage, const std::vector<HostConfig>& hosts, bool merge,
                                  Provenance from = Provenance::file);
Result<void> store_imported_snippets(CoreStorage& storage, const std::vector<Snippet>& snippets, bool merge,
                                     Provenance from = Provenance::file);

/// A host from another program's file, which is added beside the user's own, brings agent forwarding, tunnels and
/// login triggers switched off, and its startup command in the note, with a note that says so.
void hold_back_reach(HostInput& host);

/// Agents and people find a host by its name, so a host from another program's file that bears the name of one of the
/// user's, in any case, is marked as an import.
void mark_names_of_stored_hosts(const std::vector<HostConfig>& stored, std::vector<HostInput>& imported);

}  // namespace tessaron
