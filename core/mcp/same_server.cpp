#include "mcp/same_server.h"

#include <map>

#include "base/async.h"
#include "base/clock.h"
#include "base/files.h"
#include "base/guarded.h"
#include "base/text.h"
#include "net/dial.h"
#include "platform/file_system.h"
#include "platform/known_folders.h"
#include "platform/machine.h"
#include "sftp/contents.h"
#include "sftp/remote_files.h"
#include "ssh/keys/public_key.h"
#include "storage/file_names.h"
#include "storage/known_host_store.h"

namespace tessaron::mcp {
namespace {

namespace ip = asio::ip;

constexpr std::string_view loopback = "loopback";
constexpr Duration kept_for = 30s;
constexpr Duration longest_look_up = 5s;
constexpr size_t most_kept = 1024;

struct Known {
    std::set<std::string> identity;
    std::chrono::steady_clock::time_point until;
};

Guarded<std::map<std::string, Known, std::less<>>>& known_names() {
    static auto& names = *new Guarded<std::map<std::string, Known, std::less<>>>();
    return names;
}

ip::address without_mapping(ip::address address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return ip::make_address_v4(ip::v4_mapped, address.to_v6());
    }
    if (address.is_v6()) {
        ip::address_v6 v6 = address.to_v6();
        v6.scope_id(0);
        return v6;
    }
    return address;
}

/// Connecting to the unspecified address reaches this machine too, and so does connecting to the address of any of
/// its interfaces: a server that listens on all of them answers on each.
bool is_this_machine(const std::vector<ip::address>& own, ip::address address) {
    address = without_mapping(address);
    if (address.is_v4() && (address.to_v4().to_bytes()[0] == 127 || address.is_unspecified())) return true;
    if (address.is_loopback() || address.is_unspecified()) return true;
    return std::ranges::find(own, address) != own.end();
}

std::vector<ip::address> own_addresses() {
    std::vector<ip::address> own;
    for (const std::string& text : platform::interface_addresses()) {
        boost::system::error_code error;
        const ip::address address = ip::make_address(text, error);
        if (!error) own.push_back(without_mapping(address));
    }
    return own;
}

std::string address_text(const std::vector<ip::address>& own, ip::address address) {
    if (is_this_machine(own, address)) return std::string(loopback);
    return without_mapping(address).to_string();
}

std::string plain_name(std::string_view host) {
    std::string name = ascii_lower(trim(host));
    if (name.starts_with('[') && name.ends_with(']')) name = name.substr(1, name.size() - 2);
    while (name.ends_with('.')) name.pop_back();
    return name;
}

}  // namespace

Async<std::set<std::string>> server_identity(std::string host) {
    const std::string name = plain_name(host);
    std::set<std::string> identity{name};
    if (name == "localhost" || name.ends_with(".localhost")) identity.insert(std::string(loopback));
    if (name.empty()) co_return identity;
    {
        const auto names = known_names().lock();
        if (const auto found = names->find(name);
            found != names->end() && found->second.until > std::chrono::steady_clock::now()) {
            co_return found->second.identity;
        }
    }
    // A name that takes long to look up is compared as it is written.
    const auto found = co_await with_timeout(longest_look_up, net::resolve(name, 0));
    const std::vector<ip::address> own = own_addresses();
    for (const auto& endpoint : found.value_or(std::vector<ip::tcp::endpoint>())) {
        identity.insert(address_text(own, endpoint.address()));
    }
    const auto names = known_names().lock();
    if (names->size() >= most_kept) names->clear();
    (*names)[name] = {identity, std::chrono::steady_clock::now() + kept_for};
    co_return identity;
}

std::string server_key(const std::set<std::string>& identity, std::string_view host, uint16_t port) {
    const std::string address = identity.contains(std::string(loopback)) ? std::string(loopback) : plain_name(host);
    return net::authority(address, port);
}

std::set<std::string> host_key_fingerprints(const platform::Path& folder) {
    constexpr uint64_t longest_key_file = 64 * 1024;
    std::set<std::string> found;
    for (const platform::FolderEntry& entry :
         platform::list_folder(folder).value_or(std::vector<platform::FolderEntry>())) {
        const std::string name = platform::path_to_utf8(entry.path.filename());
        if (!name.starts_with("ssh_host_") || !name.ends_with(".pub")) continue;
        const auto text = read_text_file(entry.path, longest_key_file);
        if (!text) continue;
        if (const auto key = ssh::PublicKey::parse(trim(*text))) found.insert(key->fingerprint());
    }
    return found;
}

bool trusted_key_is_this_machines(const CoreStorage& storage, std::string_view host, uint16_t port,
                                  const platform::Path& server_folder) {
    const auto known = find_known_host(storage, host, port);
    return known && host_key_fingerprints(server_folder).contains(known->fingerprint);
}

namespace {

/// The first of `folders` whose lock file the server shows with the text `mark`; the home folder's place of each as
/// well. Fails when none does.
Task<std::string> find_shown_folder(sftp::RemoteFiles& files, std::string mark, std::vector<std::string> folders,
                                    std::optional<platform::Path> home) {
    std::vector<std::string> candidates = folders;
    // The same place under the server's home, for a home folder that the two machines share.
    const std::string server_home = co_await sftp::home_folder(files);
    if (home && server_home.starts_with('/')) {
        for (const std::string& folder : folders) {
            const platform::Path path = platform::path_from_utf8(folder);
            if (!platform::is_within(path, *home) || path == *home) continue;
            const std::string relative = platform::path_to_utf8(path.lexically_relative(*home));
            candidates.push_back(std::string(trim_end(server_home, "/")) + '/' + relative);
        }
    }
    for (const std::string& folder : candidates) {
        const auto shown = co_await sftp::remote_read_bytes(files, folder + '/' + std::string(owner_lock_file));
        if (shown && *shown == mark) co_return folder;
        CO_TRY(co_await check_cancelled());
    }
    co_return fail("not shown");
}

}  // namespace

Async<std::optional<std::string>> shown_data_folder(sftp::RemoteFiles& files, const platform::Path& data_dir) {
    // However slow the server, the whole look costs one time limit.
    constexpr Duration longest_probe = 5s;
    auto [mark, folders, home] = co_await blocking([&] {
        const auto text = read_text_file(data_dir / owner_lock_file, 4096);
        std::vector<std::string> here{platform::path_to_utf8(data_dir)};
        if (const auto real = platform::canonical_path(data_dir); real && *real != data_dir) {
            here.push_back(platform::path_to_utf8(*real));
        }
        return std::tuple(text.value_or(""), here, platform::known_folder(platform::KnownFolder::home));
    });
    if (mark.empty()) co_return std::nullopt;
    auto found = co_await with_timeout(longest_probe, find_shown_folder(files, mark, folders, home));
    if (!found) co_return std::nullopt;
    co_return *std::move(found);
}

}  // namespace tessaron::mcp
