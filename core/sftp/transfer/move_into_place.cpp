#include "sftp/transfer/move_into_place.h"

#include "sftp/remote_path.h"
#include "sftp/transfer/partial_file.h"

namespace tessaron::sftp {
namespace {

/// What an lstat found, for an error text that says where each file really is.
std::string found(const Result<Attributes>& answer) {
    if (!answer) return has_status(answer.error(), Status::no_such_file) ? "nothing" : "what the server would not say";
    if (answer->is_symlink()) return "a link";
    if (answer->is_directory()) return "a folder";
    if (answer->kind() != EntryKind::regular) return "something that is not a file";
    return fmt::format("a file of {} bytes", answer->size.value_or(0));
}

/// A server may answer a rename with ok and not make it, and another account may have put a link in the partial
/// file's place: the uploaded file must have left its name and stand at the destination with its size. The failure
/// says what is at each name.
/// `left` and `at_destination` are the answers of LSTATs of the two names, asked once the rename was.
Task<void> check_moved(Task<Attributes> left, Task<Attributes> at_destination, const std::string& partial,
                       const std::string& destination, uint64_t size) {
    const Result<Attributes> placed = co_await std::move(at_destination);
    const Result<Attributes> behind = co_await std::move(left);
    for (const Result<Attributes>* answer : {&behind, &placed}) {
        if (!*answer && answer->error().is_cancelled()) co_return fail(answer->error());
    }
    if (!behind && has_status(behind.error(), Status::no_such_file) && placed && placed->kind() == EntryKind::regular &&
        placed->size == size) {
        co_return ok();
    }
    co_return fail("the server answered the rename with ok, but '{}' now holds {} and '{}' {}", destination,
                   found(placed), partial, found(behind));
}

Task<void> check_moved(Client& client, const std::string& partial, const std::string& destination, uint64_t size) {
    // Asked together, so that the answers take one round trip.
    Task<Attributes> left = client.lstat(partial);
    co_return co_await check_moved(std::move(left), client.lstat(destination), partial, destination, size);
}

}  // namespace

Task<void> move_into_place(Client& client, const std::string& partial, const std::string& destination, uint64_t size) {
    const auto failure = [&](const CoreError& cause, std::string_view where) {
        return fail("failed committing uploaded file '{}' -> '{}': {}; {}", partial, destination, cause.chain(), where);
    };
    const std::string untouched = fmt::format("the old file is as it was, the new one is at '{}'", partial);
    if (client.can_replace()) {
        // The server answers in turn, so LSTATs sent right behind the rename see what it did: no round trip of their
        // own.
        Task<void> replacing = client.replace(partial, destination);
        Task<Attributes> left = client.lstat(partial);
        Task<Attributes> placed = client.lstat(destination);
        Result<void> replaced = co_await std::move(replacing);
        if (replaced) {
            Result<void> moved = co_await check_moved(std::move(left), std::move(placed), partial, destination, size);
            // A server that does not keep to the order of requests may have answered those before the rename.
            if (!moved) moved = co_await check_moved(client, partial, destination, size);
            co_return with_context(moved, "failed committing uploaded file '{}' -> '{}'", partial, destination);
        }
        if (!has_status(replaced.error(), Status::unsupported)) co_return failure(replaced.error(), untouched);
    }
    Result<void> renamed = co_await client.rename(partial, destination);
    if (renamed)
        co_return with_context(co_await check_moved(client, partial, destination, size),
                               "failed committing uploaded file '{}' -> '{}'", partial, destination);

    // A plain rename replaces nothing: the old file steps aside first, and comes back if the new one cannot go. Only a
    // file or a link does: a folder in the way stays where it is, and the upload fails.
    const Result<Attributes> old = co_await client.lstat(destination);
    if (!old || (old->kind() != EntryKind::regular && !old->is_symlink())) {
        co_return failure(renamed.error(), untouched);
    }
    const std::string aside = remote_beside(destination, other_partial_name(remote_name(destination), 0) + ".old");
    if (!co_await client.rename(destination, aside)) co_return failure(renamed.error(), untouched);
    Result<void> moved = co_await client.rename(partial, destination);
    if (moved) {
        const Result<void> placed = co_await check_moved(client, partial, destination, size);
        if (!placed) co_return failure(placed.error(), fmt::format("the old file is at '{}'", aside));
        co_await client.remove(aside);
        co_return ok();
    }
    if (co_await client.rename(aside, destination)) {
        co_return failure(moved.error(), fmt::format("the old file is back in place, the new one is at '{}'", partial));
    }
    co_return failure(moved.error(), fmt::format("the old file is at '{}', the new one at '{}'", aside, partial));
}

}  // namespace tessaron::sftp
