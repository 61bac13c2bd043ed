/*
 * Finds, lists, adds and removes accepted host keys in the list behind `storage.known_hosts`.
 * Lookup, replacement and removal share one matcher, so they agree on which records belong to a
 * server. Reads work on a snapshot, while changes go through `update`, which saves the file before
 * the new list takes effect.
 */
#include "storage/known_host_store.h"

#include <algorithm>

#include "base/clock.h"
#include "base/text.h"

namespace tessaron {
namespace {

// The stored host is trimmed as well, since a record read from the file need not have passed
// through `put_known_host`. The algorithm plays no part in the match.
auto is_record_of(std::string_view host, uint16_t port) {
    return [host = trim(host), port](const KnownHostRecord& record) {
        return record.port == port && equals_ignore_ascii_case(trim(record.host), host);
    };
}

}  // namespace

std::string normalize_known_host(std::string_view host) {
    return ascii_lower(trim(host));
}

std::vector<KnownHostRecord> list_known_host_records(const CoreStorage& storage) {
    std::vector<KnownHostRecord> records = *storage.known_hosts.read();
    // Stable, so records accepted within the same second keep their order in the file.
    std::ranges::stable_sort(records, std::greater(), &KnownHostRecord::trusted_at);
    return records;
}

std::optional<KnownHostRecord> find_known_host(const CoreStorage& storage, std::string_view host, uint16_t port) {
    const auto records = storage.known_hosts.read();
    const auto found = std::ranges::find_if(*records, is_record_of(host, port));
    return found == records->end() ? std::nullopt : std::optional(*found);
}

void put_known_host(std::vector<KnownHostRecord>& records, KnownHostRecord record) {
    record.host = normalize_known_host(record.host);
    // A key of another algorithm replaces the server's record instead of joining it.
    const auto found = std::ranges::find_if(records, is_record_of(record.host, record.port));
    (found == records.end() ? records.emplace_back() : *found) = std::move(record);
}

Result<void> trust_known_host(CoreStorage& storage, std::string_view host, uint16_t port, std::string_view algorithm,
                              std::string_view fingerprint) {
    const KnownHostRecord record{std::string(host), port, std::string(algorithm), std::string(fingerprint),
                                 unix_seconds()};
    return storage.known_hosts.update([&](auto& records) { put_known_host(records, record); });
}

Result<void> remove_known_host(CoreStorage& storage, std::string_view host, uint16_t port) {
    // An unknown server counts as success and spares a write of the file.
    if (!find_known_host(storage, host, port)) return ok();
    return storage.known_hosts.update([&](auto& records) { std::erase_if(records, is_record_of(host, port)); });
}

}  // namespace tessaron
