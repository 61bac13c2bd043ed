#pragma once

#include "storage/core_storage.h"

// A server is known by its port and its host, whatever the host's ASCII case and surrounding white space.

namespace tessaron {

std::string normalize_known_host(std::string_view host);

/// The newest first.
std::vector<KnownHostRecord> list_known_host_records(const CoreStorage& storage);

std::optional<KnownHostRecord> find_known_host(const CoreStorage& storage, std::string_view host, uint16_t port);

/// Replaces the server's first record in `records`, or adds one.
void put_known_host(std::vector<KnownHostRecord>& records, KnownHostRecord record);

// These save the file, and so block.

Result<void> trust_known_host(CoreStorage& storage, std::string_view host, uint16_t port, std::string_view algorithm,
                              std::string_view fingerprint);
Result<void> remove_known_host(CoreStorage& storage, std::string_view host, uint16_t port);

}  // namespace tessaron
