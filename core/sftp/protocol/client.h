#pragma once

#include <vector>

#include "sftp/protocol/error.h"
#include "sftp/protocol/remote_handle.h"

namespace tessaron::sftp {

enum OpenFlag : uint32_t {
    open_read = 0x01,
    open_write = 0x02,
    open_create = 0x08,
    open_truncate = 0x10,
    open_exclusive = 0x20,
};

/// A directory entry as the server sent it: the name is any bytes at all.
struct NamedEntry {
    std::string name;
    std::string long_name;  ///< Usually a line of `ls -l`.
    Attributes attributes;
};

/// Keeps the first of entries that share a name, in their order: a server may send one twice, and two rows with one
/// path would have their commands act on the same file.
void drop_repeated_names(std::vector<NamedEntry>& entries);

/// A share of the memory that all directory listings at once may take, which `read_directory` draws on as entries
/// come in. The share is given back when this is dropped, so the holder keeps it while the entries live on.
class ListingMemory {
public:
    ListingMemory() = default;
    ListingMemory(const ListingMemory&) = delete;
    ~ListingMemory();

    /// Takes nothing, and answers false, when that would take the listings at once past their budget.
    bool take(size_t bytes);

private:
    size_t bytes_ = 0;
};

/// Opening a named pipe would hang the server, and with it everything else on the channel.
Result<void> refuse_fifo(const Attributes& attributes, std::string_view path);

/// An SFTP version 3 client. Any number of tasks may use it at once, from any strand. Dropping it ends the stream.
///
/// A request that gets one reply is sent by the call itself, so several may be made first and awaited afterwards.
class Client {
public:
    /// Exchanges versions and asks for the server's limits. `answer_limit` bounds each wait for a reply.
    static Task<std::shared_ptr<Client>> start(Link link, Duration answer_limit = default_answer_limit);

    static constexpr Duration default_answer_limit = 30s;

    explicit Client(std::shared_ptr<Multiplexer> requests) : requests_(std::move(requests)) {}
    Client(const Client&) = delete;
    ~Client() { close(); }

    Task<Attributes> stat(std::string_view path);
    /// Of a link itself.
    Task<Attributes> lstat(std::string_view path);
    Task<std::string> real_path(std::string_view path);
    Task<std::string> read_link(std::string_view path);
    /// Every entry but "." and "..", in the server's order. Fails when `memory` cannot hold them as rows of a listing
    /// that goes out; without one, they are counted as read, and only while they are.
    Task<std::vector<NamedEntry>> read_directory(std::string_view path, ListingMemory* memory = nullptr);

    /// A file that the open creates gets `mode` from its first byte, as far as the server's umask lets it; without
    /// one, the server's default. An open that gets no answer closes the client: the server may wait in it for good.
    Task<RemoteHandle> open(std::string_view path, uint32_t flags, std::optional<uint32_t> mode = std::nullopt);
    Task<void> set_permissions(std::string_view path, uint32_t mode);
    /// The same of the entry at `path` itself: a link put there fails the request rather than pass it to its target.
    Task<void> set_permissions_here(std::string_view path, uint32_t mode);
    /// SETSTAT: what `Request` can carry of them.
    Task<void> set_attributes(std::string_view path, const Attributes& attributes);
    Task<void> make_directory(std::string_view path, std::optional<uint32_t> mode = std::nullopt);
    Task<void> remove_directory(std::string_view path);
    Task<void> remove(std::string_view path);
    /// Most servers refuse when something is at `to`.
    Task<void> rename(std::string_view from, std::string_view to);
    /// Renames in one step, replacing what is at `to`. Fails with `Status::unsupported` where the server cannot.
    Task<void> replace(std::string_view from, std::string_view to);
    bool can_replace() const { return can_replace_; }

    /// The most that one READ or WRITE may carry.
    size_t largest_piece() const { return largest_piece_; }

    /// Where a busy user runs best.
    const Strand& strand() const { return requests_->strand(); }

    bool is_open() const { return requests_->is_open(); }
    void close() { requests_->close(); }

private:
    Pending send(PacketType type, const auto&... fields) { return requests_->send(Request(type, fields...)); }

    Task<void> negotiate();
    Task<void> ask_for_limits();
    Task<RemoteHandle> open_handle(Request request, std::string path);

    const std::shared_ptr<Multiplexer> requests_;
    size_t largest_piece_ = 32 * 1024;  // what every server must take
    bool can_replace_ = false;
    bool can_set_here_ = false;
};

using ClientPtr = std::shared_ptr<Client>;

}  // namespace tessaron::sftp
