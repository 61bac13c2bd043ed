#include "sftp/protocol/client.h"

#include <algorithm>
#include <atomic>
#include <numeric>

#include "base/async.h"

namespace tessaron::sftp {
namespace {

constexpr std::string_view limits_extension = "limits@openssh.com";
constexpr std::string_view posix_rename_extension = "posix-rename@openssh.com";

Task<void> unsupported() {
    co_return fail(status_error(Status::unsupported));
}
constexpr std::string_view lsetstat_extension = "lsetstat@openssh.com";

constexpr size_t most_readdirs_at_once = 32;
/// The memory that all listings at once may take.
constexpr size_t listing_budget = 192 * 1024 * 1024;
std::atomic<size_t> listing_memory_taken = 0;

/// What one entry takes at most: as read here, and, for a listing that goes out as rows, until they have been written
/// as JSON and handed to the page.
size_t entry_cost(std::string_view name, std::string_view long_name, size_t directory_size, bool as_rows) {
    const size_t read = 2 * sizeof(NamedEntry) + name.size() + long_name.size() + 64;
    return as_rows ? read + 768 + 5 * name.size() + long_name.size() + 3 * directory_size : read;
}

Task<std::string> expect_name(Pending pending) {
    const Reply reply = CO_TRY(co_await pending->take());
    FieldReader fields = CO_TRY(reply.expect(PacketType::name));
    const uint32_t count = CO_TRY(fields.u32());
    if (count == 0) co_return fail(status_error(Status::bad_message, "SFTP reply without a name"));
    const std::string_view name = CO_TRY(fields.text());
    co_return std::string(name);
}

/// Gathers the replies to READDIR.
struct DirectoryContents {
    DirectoryContents(size_t directory_size, ListingMemory& memory, bool as_rows)
        : directory_size(directory_size), memory(memory), as_rows(as_rows) {}

    Result<void> add(const Reply& reply) {
        Result<FieldReader> fields = reply.expect(PacketType::name);
        if (failed_with(fields, Status::end_of_file)) complete = true;
        // Servers differ in what they answer to a request past the end.
        if (!fields) return complete ? ok() : fail(fields.error());

        const uint32_t count = TRY(fields->u32());
        if (count == 0) complete = true;
        for (uint32_t i = 0; i < count; ++i) {
            const std::string_view name = TRY(fields->text());
            const std::string_view long_name = TRY(fields->text());
            const Attributes attributes = TRY(fields->attributes());
            // Counted before it is kept, so that a listing too large for what is left stops at once.
            if (!memory.take(entry_cost(name, long_name, directory_size, as_rows)))
                return fail("directory listing is too large");
            if (name != "." && name != "..") entries.push_back({std::string(name), std::string(long_name), attributes});
        }
        return ok();
    }

    const size_t directory_size;
    ListingMemory& memory;
    const bool as_rows;
    std::vector<NamedEntry> entries;
    bool complete = false;
};

}  // namespace

void drop_repeated_names(std::vector<NamedEntry>& entries) {
    std::vector<uint32_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::stable_sort(order, {}, [&](uint32_t index) -> std::string_view { return entries[index].name; });
    std::vector<bool> repeated(entries.size());
    for (size_t i = 1; i < order.size(); ++i) {
        repeated[order[i]] = entries[order[i]].name == entries[order[i - 1]].name;
    }
    size_t kept = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!repeated[i] && kept++ != i) entries[kept - 1] = std::move(entries[i]);
    }
    entries.resize(kept);
}

ListingMemory::~ListingMemory() {
    listing_memory_taken -= bytes_;
}

bool ListingMemory::take(size_t bytes) {
    if (listing_memory_taken.fetch_add(bytes) + bytes > listing_budget) {
        listing_memory_taken -= bytes;
        return false;
    }
    bytes_ += bytes;
    return true;
}

Result<void> refuse_fifo(const Attributes& attributes, std::string_view path) {
    return attributes.kind() == EntryKind::fifo ? fail("'{}' is not a regular file", path) : ok();
}

Task<ClientPtr> Client::start(Link link, Duration answer_limit) {
    auto client = std::make_shared<Client>(Multiplexer::start(std::move(link), answer_limit));
    CO_TRY(co_await client->negotiate());
    co_return client;
}

Task<void> Client::negotiate() {
    const Pending greeting = requests_->greet();
    const Reply reply = CO_TRY(co_await greeting->take());
    FieldReader extensions = CO_TRY(reply.expect(PacketType::version));
    bool has_limits = false;
    while (!extensions.at_end()) {
        const std::string_view name = CO_TRY(extensions.text());
        CO_TRY(extensions.text());
        has_limits |= name == limits_extension;
        can_replace_ |= name == posix_rename_extension;
        can_set_here_ |= name == lsetstat_extension;
    }
    if (!has_limits) co_return ok();
    // A server that offers its limits and then refuses them, or answers in nonsense, is used with the usual pieces.
    const Result<void> limits = co_await ask_for_limits();
    co_return limits || !is_transient_sftp_error(limits.error()) ? ok() : limits;
}

Task<void> Client::ask_for_limits() {
    const Pending pending = send(PacketType::extended, limits_extension);
    const Reply reply = CO_TRY(co_await pending->take());
    FieldReader fields = CO_TRY(reply.expect(PacketType::extended_reply));
    CO_TRY(fields.u64());  // of a whole packet, which the next two allow for
    const uint64_t read = CO_TRY(fields.u64());
    const uint64_t write = CO_TRY(fields.u64());
    // Zero means that the server does not say.
    if (read && write) largest_piece_ = std::clamp<uint64_t>(std::min(read, write), 512, 256 * 1024);
    co_return ok();
}

Task<Attributes> Client::stat(std::string_view path) {
    return expect_attributes(send(PacketType::stat, path));
}

Task<Attributes> Client::lstat(std::string_view path) {
    return expect_attributes(send(PacketType::lstat, path));
}

Task<std::string> Client::real_path(std::string_view path) {
    return expect_name(send(PacketType::realpath, path));
}

Task<std::string> Client::read_link(std::string_view path) {
    return expect_name(send(PacketType::readlink, path));
}

Task<std::vector<NamedEntry>> Client::read_directory(std::string_view path, ListingMemory* memory) {
    ListingMemory while_read;
    const RemoteHandle directory = CO_TRY(co_await open_handle(Request(PacketType::opendir, path), std::string(path)));
    DirectoryContents contents(path.size(), memory ? *memory : while_read, memory != nullptr);
    // A reply holds about a hundred entries, so the longer a directory proves to be, the more is asked for at once.
    for (size_t count = 2; !contents.complete; count = std::min(count * 2, most_readdirs_at_once)) {
        std::vector<Pending> batch(count);
        for (Pending& pending : batch) pending = directory.send(PacketType::readdir);
        for (const Pending& pending : batch) {
            const Reply reply = CO_TRY(co_await pending->take());
            CO_TRY(contents.add(reply));
        }
    }
    co_return std::move(contents.entries);
}

Task<RemoteHandle> Client::open(std::string_view path, uint32_t flags, std::optional<uint32_t> mode) {
    return open_handle(Request(PacketType::open, path, flags, Attributes{.permissions = mode}), std::string(path));
}

Task<RemoteHandle> Client::open_handle(Request request, std::string path) {
    CO_TRY(co_await check_cancelled());
    const auto receive = [](std::shared_ptr<Multiplexer> requests, Pending pending) -> Task<RemoteHandle> {
        const Reply reply = CO_TRY(co_await pending->take());
        FieldReader fields = CO_TRY(reply.expect(PacketType::handle));
        const std::string_view handle = CO_TRY(fields.text());
        co_return RemoteHandle(std::move(requests), std::string(handle));
    };

    const Pending pending = requests_->send(std::move(request));
    Result<RemoteHandle> handle = co_await receive(requests_, pending);
    if (!handle && handle.error().is_cancelled()) {
        // The server opens it all the same; whoever receives the handle closes it by dropping it.
        spawn([receive, requests = requests_, pending]() -> Async<> { co_await receive(requests, pending); });
    }
    if (!handle && pending->went_unanswered()) {
        // A server that opens a named pipe, or a device that never gets ready, waits inside the open and answers
        // nothing else on the channel after it: the channel is given up, and the next request opens a fresh one.
        requests_->close();
        co_return fail(status_error(
            Status::failure,
            fmt::format("the server gave no answer to opening '{}', as when a named pipe or a device is at that name; "
                        "nothing of it was read or written, and its SFTP channel was closed",
                        path)));
    }
    co_return handle;
}

Task<void> Client::set_permissions(std::string_view path, uint32_t mode) {
    return expect_ok(send(PacketType::setstat, path, Attributes{.permissions = mode}));
}

Task<void> Client::set_permissions_here(std::string_view path, uint32_t mode) {
    if (can_set_here_) {
        co_return co_await expect_ok(
            send(PacketType::extended, lsetstat_extension, path, Attributes{.permissions = mode}));
    }
    // Looking first is all that such a server allows: it leaves the moment between the two answers.
    const Attributes found = CO_TRY(co_await lstat(path));
    if (found.is_symlink()) co_return fail("'{}' is a link now, not what was listed", path);
    co_return co_await set_permissions(path, mode);
}

Task<void> Client::set_attributes(std::string_view path, const Attributes& attributes) {
    return expect_ok(send(PacketType::setstat, path, attributes));
}

Task<void> Client::make_directory(std::string_view path, std::optional<uint32_t> mode) {
    return expect_ok(send(PacketType::mkdir, path, Attributes{.permissions = mode}));
}

Task<void> Client::remove_directory(std::string_view path) {
    return expect_ok(send(PacketType::rmdir, path));
}

Task<void> Client::remove(std::string_view path) {
    return expect_ok(send(PacketType::remove, path));
}

Task<void> Client::rename(std::string_view from, std::string_view to) {
    return expect_ok(send(PacketType::rename, from, to));
}

Task<void> Client::replace(std::string_view from, std::string_view to) {
    if (!can_replace_) return unsupported();
    return expect_ok(send(PacketType::extended, posix_rename_extension, from, to));
}

}  // namespace tessaron::sftp
