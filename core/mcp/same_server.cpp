#include "mcp/same_server.h"

#include <map>

#include "base/async.h"
#include "base/clock.h"
#include "base/files.h"
#include "base/guarded.h"
#include "base/product.h"
#include "base/text.h"
#include "mcp/service.h"
#include "net/dial.h"
#include "platform/file_system.h"
#include "platform/known_folders.h"
#include "platform/machine.h"
#include "session/core.h"
#include "session/ssh_session.h"
#include "sftp/contents.h"
#include "sftp/remote_files.h"
#include "ssh/exec.h"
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

/// The first line of a lock file: the holder's process and program, which stay while it holds the folder, whatever
/// else it announces below them.
std::string_view holder_of(std::string_view lock) {
    return lock.substr(0, lock.find('\n'));
}

/// The places where a server may show the data folder: at its path here, and at the same place under the server's
/// home, for a home folder that the two machines share.
struct Candidates {
    std::vector<std::string> absolute;
    std::vector<std::string> from_home;  ///< relative to the server's home
};

Candidates candidates_of(const std::vector<std::string>& folders, const std::optional<platform::Path>& home) {
    Candidates candidates{folders, {}};
    for (const std::string& folder : folders) {
        const platform::Path path = platform::path_from_utf8(folder);
        if (!home || !platform::is_within(path, *home) || path == *home) continue;
        candidates.from_home.push_back(platform::path_to_utf8(path.lexically_relative(*home)));
    }
    return candidates;
}

/// The first of the candidates whose lock file the server shows over SFTP with the holder `mark`. Fails when none
/// does; `opened` tells whether the server's SFTP answered at all.
Task<std::string> find_shown_folder(sftp::RemoteFiles& files, std::string mark, Candidates candidates, bool& opened) {
    std::vector<std::string> folders = candidates.absolute;
    const std::string server_home = co_await sftp::home_folder(files);
    opened = server_home.starts_with('/');
    if (!opened) co_return fail("no SFTP");
    for (const std::string& relative : candidates.from_home) {
        folders.push_back(std::string(trim_end(server_home, "/")) + '/' + relative);
    }
    for (const std::string& folder : folders) {
        const auto shown = co_await sftp::remote_read_bytes(files, folder + '/' + std::string(owner_lock_file));
        if (shown && holder_of(*shown) == mark) co_return folder;
        CO_TRY(co_await check_cancelled());
    }
    co_return fail("not shown");
}

/// Reads the first line of each candidate's lock, at most a few KiB of it, each after a mark and the path as the
/// server's shell expanded it. Nothing else is read, written or run.
std::string lock_reading_command(const Candidates& candidates) {
    std::string paths;
    for (const std::string& folder : candidates.absolute) {
        paths += ' ' + shell_quote(folder + '/' + std::string(owner_lock_file));
    }
    for (const std::string& relative : candidates.from_home) {
        paths += " \"$HOME\"/" + shell_quote(relative + '/' + std::string(owner_lock_file));
    }
    return "for f in" + paths +
           "; do printf '\\036%s\\036' \"$f\"; head -c 4096 -- \"$f\" 2>/dev/null | head -n 1; echo; done";
}

/// The path whose lock's first line the output shows as `mark`.
std::optional<std::string> folder_in_reading(std::string_view output, std::string_view mark) {
    for (const std::string_view line : split_lines(output)) {
        if (!line.starts_with('\036')) continue;
        const size_t end = line.find('\036', 1);
        if (end == std::string_view::npos || line.substr(end + 1) != mark) continue;
        const std::string_view lock = line.substr(1, end - 1);
        const size_t slash = lock.rfind('/');
        if (slash != std::string_view::npos && slash > 0) return std::string(lock.substr(0, slash));
    }
    return std::nullopt;
}

}  // namespace

Async<DataFolderLook> shown_data_folder(sftp::RemoteFiles& files, ssh::ConnectionPtr connection,
                                        const platform::Path& data_dir) {
    // However slow the server, each way of looking costs one time limit, and the command's reply a bounded size.
    constexpr Duration longest_probe = 5s;
    constexpr size_t longest_reading = 64 * 1024;
    auto [mark, folders, home] = co_await blocking([&] {
        const auto text = read_text_file(data_dir / owner_lock_file, 4096);
        std::vector<std::string> here{platform::path_to_utf8(data_dir)};
        if (const auto real = platform::canonical_path(data_dir); real && *real != data_dir) {
            here.push_back(platform::path_to_utf8(*real));
        }
        return std::tuple(std::string(holder_of(text.value_or(""))), here,
                          platform::known_folder(platform::KnownFolder::home));
    });
    DataFolderLook look;
    if (mark.empty()) co_return look;
    const Candidates candidates = candidates_of(folders, home);
    bool opened = false;
    if (auto found = co_await with_timeout(longest_probe, find_shown_folder(files, mark, candidates, opened))) {
        look.shown_at = *std::move(found);
        co_return look;
    }
    if (opened || !connection) co_return look;
    look.command = lock_reading_command(candidates);
    const Stopwatch stopwatch;
    auto read = co_await with_timeout(longest_probe,
                                      ssh::exec_command(connection, ssh::carry_command(*look.command), longest_probe));
    look.command_ms = stopwatch.millis();
    if (!read) {
        look.command_error = read.error().chain();
    } else if (read->out.size() <= longest_reading) {
        look.shown_at = folder_in_reading(read->out, mark);
    } else {
        look.command_error = "its reply was longer than a lock's first lines";
    }
    co_return look;
}

Async<std::optional<std::string>> look_for_data_folder(McpService& service, SshSession& session, std::string label,
                                                       std::optional<std::string> host_id) {
    DataFolderLook look =
        co_await shown_data_folder(session.files(), session.connection(), service.core.storage().data_dir);
    if (look.command) {
        co_await service.audit({.tool = "ssh_exec",
                                .summary = fmt::format("{} looked for its data folder on the server, which gives no "
                                                       "SFTP: {}",
                                                       product::name, *look.command),
                                .ok = !look.command_error,
                                .error = look.command_error,
                                .duration_ms = look.command_ms,
                                .client_name = std::string(product::name),
                                .host_id = std::move(host_id),
                                .host_label = std::move(label),
                                .risk_level = "low",
                                .decision = "allow"});
    }
    co_return std::move(look.shown_at);
}

}  // namespace tessaron::mcp
