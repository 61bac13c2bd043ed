#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "base/guarded.h"
#include "base/task.h"
#include "platform/path.h"
#include "ssh/connection.h"

namespace tessaron {
struct CoreStorage;
class SshSession;
}  // namespace tessaron

namespace tessaron::sftp {
struct RemoteFiles;
}

namespace tessaron::mcp {

struct McpService;

/// What a host name stands for, to tell whether two names reach one server: the name in lower case and the addresses
/// that it has, with every loopback address (127.0.0.0/8, ::1, the unspecified ones, "localhost") as "loopback". A
/// name that cannot be looked up stands for itself. Answers are kept for a short while.
Async<std::set<std::string>> server_identity(std::string host);

/// "address:port" for one identity, the same for every name of a loopback server.
std::string server_key(const std::set<std::string>& identity, std::string_view host, uint16_t port);

/// The fingerprints of the SSH server host keys kept in `folder` as `ssh_host_*.pub`.
std::set<std::string> host_key_fingerprints(const platform::Path& folder);

/// Whether the key trusted for `host`:`port` is a host key of this machine's SSH server. Whatever name, address, jump
/// host or forwarded port leads there, a server that shows this machine's key is this machine. Reads files.
bool trusted_key_is_this_machines(const CoreStorage& storage, std::string_view host, uint16_t port,
                                  const platform::Path& server_folder);

/// The servers ("address:port") that have shown this machine's data folder, and where: a call to one is judged as on
/// this machine from then on, whether its session is open or not. Knowing it longer than it is true can only ask more.
class ServersShowingDataFolder {
public:
    std::optional<std::string> find(const std::string& server) const {
        const auto known = shown_.lock();
        const auto found = known->find(server);
        return found == known->end() ? std::nullopt : std::optional(found->second);
    }
    void add(const std::string& server, std::string shown_at) {
        const auto known = shown_.lock();
        if (known->size() < 4096) known->emplace(server, std::move(shown_at));
    }
    /// True the first time a session is named: each session's server is looked at once.
    bool first_look(const std::string& session_id) {
        const auto looked = looked_.lock();
        if (looked->size() >= 4096) looked->clear();
        return looked->insert(session_id).second;
    }

private:
    Guarded<std::map<std::string, std::string>> shown_;
    Guarded<std::set<std::string>> looked_;
};

/// Where a server shows this machine's data folder, found by what only its owner writes there: the lock file, whose
/// first line (the holder's process and program) the server's copy must match byte for byte, while the holder may
/// announce anew below it. The folder is looked for at its path here and at the same place
/// under the server's home, as a shared home folder shows it. None when neither matches, or the server cannot say;
/// then only the paths and names that lead there tell (`find_own_places_elsewhere`).
///
/// A server whose SFTP cannot be opened is asked by a command instead, where it runs one: a read of the first line of
/// each lock, carried to its POSIX shell and bounded in time and size, which `command` then holds for the audit log.
/// A server that allows neither, as a router or an appliance does, cannot show the folder to this look; it is judged
/// by what a call's paths and names name (`OwnPlaceReach::named`), which a read through its shell that names nothing
/// of the program's does not ask about.
struct DataFolderLook {
    std::optional<std::string> shown_at;
    std::optional<std::string> command;  ///< The command that the look ran on the server, if it ran one.
    std::optional<std::string> command_error;
    uint64_t command_ms = 0;
};
Async<DataFolderLook> shown_data_folder(sftp::RemoteFiles& files, ssh::ConnectionPtr connection,
                                        const platform::Path& data_dir);

/// `shown_data_folder` on a session of the host `label`, with the command that it ran, if any, in the audit log as
/// the program's own.
Async<std::optional<std::string>> look_for_data_folder(McpService& service, SshSession& session, std::string label,
                                                       std::optional<std::string> host_id);

}  // namespace tessaron::mcp
