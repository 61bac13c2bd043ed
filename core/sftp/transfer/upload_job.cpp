#include "base/async.h"
#include "base/condition.h"
#include "base/paths.h"
#include "crypto/digest.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "sftp/protocol/file_writer.h"
#include "sftp/remote_path.h"
#include "sftp/transfer/move_into_place.h"
#include "sftp/transfer/partial_file.h"
#include "sftp/transfer/transfer.h"
#include "sftp/tree_walk.h"

namespace tessaron::sftp {
namespace {

constexpr Duration abandon_limit = 2s;
constexpr uint32_t other_names_to_try = 8;

struct RemotePartial {
    std::string path;
    RemoteHandle file;
    uint64_t kept = 0;
};

int64_t nanoseconds(const Attributes& attributes) {
    return attributes.modified ? int64_t{*attributes.modified} * 1'000'000'000 : 0;
}

/// Whether the remote file at the recorded path is still the one this program left there: a file that holds no more
/// than was written to it, changed last when it was let go, where that is known.
/// Who a partial file belongs to, in the record's `device` and `node`: another account that may write to the folder
/// could put a file of its own under the partial's name, with its size and time, and have the rest written to it.
std::optional<std::pair<uint64_t, uint64_t>> owners(const Attributes& attributes) {
    if (!attributes.user_id || !attributes.group_id) return std::nullopt;
    return std::pair<uint64_t, uint64_t>{*attributes.user_id, *attributes.group_id};
}

/// What is at the recorded path, where it is still the partial file that this program left there: a file of the same
/// owner and group, holding no more than was written to it, and untouched since. A server that tells no owners leaves
/// that unproven, and the partial is passed by.
Task<std::optional<Attributes>> own_partial(Client& client, const PartialRecord& record) {
    const Result<Attributes> found = co_await client.lstat(record.partial);
    if (!found) {
        if (found.error().is_cancelled()) co_return fail(found.error());
        co_return std::optional<Attributes>();
    }
    const auto owned = owners(*found);
    const bool own = found->kind() == EntryKind::regular && found->size && *found->size <= record.written &&
                     (record.modified_ns == 0 || nanoseconds(*found) == record.modified_ns) && owned &&
                     owned->first == record.device && owned->second == record.node;
    co_return own ? std::optional(*found) : std::nullopt;
}

/// Whether the handle holds the file that LSTAT saw at its name: one swapped in between, as a link to another file,
/// tells another owner, size, time or mode.
bool same_as_listed(const Attributes& listed, const Attributes& held) {
    return owners(listed) == owners(held) && listed.size == held.size && listed.modified == held.modified &&
           listed.permissions == held.permissions;
}

/// A new file where nothing is: the usual name, or another when a file that is not ours holds that one. Nothing that
/// is there already is opened, emptied or removed.
Task<RemotePartial> create_partial(Client& client, std::string_view destination, uint32_t permissions) {
    const std::string_view name = remote_name(destination);
    for (uint32_t attempt = 0;; ++attempt) {
        std::string path =
            remote_beside(destination, attempt == 0 ? partial_name(name) : other_partial_name(name, attempt));
        Result<RemoteHandle> created =
            co_await client.open(path, open_read | open_write | open_create | open_exclusive, permissions);
        if (created) co_return RemotePartial{std::move(path), *std::move(created)};
        CO_TRY(co_await check_cancelled());
        // Version 3 cannot say "exists": a name that something holds is known by what it holds.
        if (attempt == other_names_to_try || !co_await client.lstat(path)) co_return fail(created.error());
    }
}

/// What the uploaded file is to be given: the source's permissions with its x bits, no more readable or writable than
/// the file it replaces, and that file's owner and group.
struct Access {
    uint32_t permissions = 0600;
    std::optional<uint32_t> user_id;
    std::optional<uint32_t> group_id;
};

/// `replaced` is what an lstat of the destination answered.
Task<Access> access_for(Task<Attributes> asked, uint32_t source_permissions) {
    Access access{.permissions = source_permissions & 0777};
    const Result<Attributes> replaced = co_await std::move(asked);
    if (!replaced) {
        if (replaced.error().is_cancelled() || is_transient_sftp_error(replaced.error()))
            co_return fail(replaced.error());
        co_return access;
    }
    if (replaced->kind() != EntryKind::regular) co_return access;
    // A server that tells no permissions of the old file tells nothing of who may read it.
    access.permissions &= replaced->permissions ? (*replaced->permissions | 0111) : 0700;
    access.user_id = replaced->user_id;
    access.group_id = replaced->group_id;
    co_return access;
}

/// A partial file that this job creates is the owner's alone until it is whole: what it may become is not known yet.
Task<RemotePartial> open_partial(Transfer& transfer, Client& client, const platform::File& source,
                                 const SourceState& now, uint32_t permissions) {
    std::optional<PartialRecord> record = transfer.recorded_partial();
    // Only a partial file beside its destination is this transfer's, whatever a record says.
    const std::string_view destination = transfer.file().remote;
    const auto is_beside = [&](const std::string& path) {
        return path.ends_with(partial_suffix) && remote_beside(destination, remote_name(path)) == path;
    };
    if (record && !is_beside(record->partial)) record.reset();
    const std::optional<Attributes> listed =
        record ? CO_TRY(co_await own_partial(client, *record)) : std::optional<Attributes>();
    if (!listed) co_return co_await create_partial(client, transfer.file().remote, permissions);

    RemoteHandle file = CO_TRY(co_await client.open(record->partial, open_read | open_write));
    const Attributes found = CO_TRY(co_await expect_attributes(file.send(PacketType::fstat)));
    // Nothing of what the handle holds is kept, emptied or written to unless it is the file that was looked at.
    if (!same_as_listed(*listed, found)) co_return co_await create_partial(client, transfer.file().remote, permissions);
    // One that others may open, as one an older program began, may be held open by them still, which no change of its
    // modes undoes: it is begun anew, and what it held goes.
    if (found.permissions && (*found.permissions & 0777 & ~permissions) != 0) {
        std::ignore = co_await file.close();
        std::ignore = co_await client.remove(record->partial);
        co_return co_await create_partial(client, transfer.file().remote, permissions);
    }
    const uint64_t size = found.size.value_or(0);
    if (record->source == now && size > 0 && size < now.size) {
        const std::optional<bool> alike =
            CO_TRY(co_await same_start(*transfer.request().digest, source, record->partial, size));
        if (alike && *alike) co_return RemotePartial{record->partial, std::move(file), size};
    }
    // A program that ended before it let go recorded no time, so nothing shows that the file is still the one it left:
    // unproven, it is passed by rather than emptied.
    if (record->modified_ns == 0) co_return co_await create_partial(client, transfer.file().remote, permissions);
    // Ours, but of something else: emptied and used again.
    CO_TRY(co_await expect_ok(file.send(PacketType::fsetstat, Attributes{.size = 0})));
    co_return RemotePartial{record->partial, std::move(file), 0};
}

/// Where the server can tell digests, the file is compared whole, a piece at a time while the rest is still on its
/// way: a write acknowledged and not kept, or kept as other bytes, shows wherever it is, and the comparison costs
/// little more than that of the last piece.
class Comparison {
public:
    /// The most that one digest covers.
    static constexpr uint64_t piece = 64 * 1024 * 1024;
    /// What is left to compare once the last byte has gone, at most: the wait that the comparison adds to the copy.
    static constexpr uint64_t last_piece = 4 * 1024 * 1024;

    /// `size` is what the source holds: the pieces end so that the last one is small.
    Comparison(RemoteDigest& digest, std::string path, uint64_t offset, uint64_t size, bool wanted)
        : digest_(digest),
          path_(std::move(path)),
          wanted_(wanted && digest.may_answer()),
          size_(size),
          start_(offset) {}

    bool wanted() const { return wanted_; }

    /// The bytes from the source, in order, as they are sent. It computes, so it belongs on the blocking pool.
    void sent(std::string_view bytes) {
        if (!wanted_) return;
        while (!bytes.empty()) {
            const uint64_t length = piece_from(start_);
            const size_t taken = static_cast<size_t>(std::min<uint64_t>(bytes.size(), length - hashed_));
            hash_.update(bytes.substr(0, taken));
            hashed_ += taken;
            bytes.remove_prefix(taken);
            if (hashed_ == length) end_piece();
        }
    }
    void confirmed(uint64_t offset, bool last) {
        if (!wanted_) return;
        if (last && hashed_ > 0) end_piece();
        state_.update([&] {
            confirmed_ = offset;
            done_ |= last;
        });
    }

    /// Runs beside the copy, and fails at the first piece that the server holds otherwise. Two may run at once: the
    /// last piece need not wait for the one before it.
    Task<void> run() {
        while (wanted_) {
            std::optional<Piece> next;
            CO_TRY(co_await state_.wait_until([&] {
                if (!waiting_.empty() && waiting_.front().offset + waiting_.front().size <= confirmed_) {
                    next = std::move(waiting_.front());
                    waiting_.pop_front();
                    return true;
                }
                return done_ && waiting_.empty();
            }));
            if (!next) co_return ok();
            const std::optional<std::string> theirs = CO_TRY(co_await digest_.sha256(path_, next->offset, next->size));
            // A server that stops telling digests leaves the rest to the read-back.
            if (!theirs) co_return ok();
            if (*theirs != next->digest) {
                co_return fail(
                    "the server holds other bytes in '{}' than were written, between offsets {} and {}; the old file "
                    "is as it was",
                    path_, next->offset, next->offset + next->size);
            }
        }
        co_return ok();
    }

private:
    struct Piece {
        uint64_t offset;
        uint64_t size;
        std::string digest;
    };

    /// The length of the piece that begins at `start`: the full one, but for the end of the file, which is split so
    /// that little is left to compare once the copy is over.
    uint64_t piece_from(uint64_t start) const {
        const uint64_t left = size_ > start ? size_ - start : 0;
        if (left > piece + last_piece) return piece;
        return left > last_piece ? left - last_piece : piece;
    }

    void end_piece() {
        Piece done{start_, hashed_, hash_.finish()};
        start_ += hashed_;
        hashed_ = 0;
        state_.update([&] { waiting_.push_back(std::move(done)); });
    }

    RemoteDigest& digest_;
    const std::string path_;
    const bool wanted_;
    const uint64_t size_;
    Sha256 hash_;
    uint64_t start_;
    uint64_t hashed_ = 0;
    Condition state_;
    std::deque<Piece> waiting_;
    uint64_t confirmed_ = 0;
    bool done_ = false;
};

Task<void> copy(Transfer& transfer, const platform::File& source, FileWriter& writer, Comparison& comparison) {
    std::string buffer;
    for (uint64_t offset = writer.confirmed();;) {
        if (transfer.control().is_paused()) {
            CO_TRY(co_await writer.flush());
            transfer.arrived(writer.confirmed());
            CO_TRY(co_await transfer.sit_out_pause());
        }
        buffer.resize(std::max(transfer.step_size(), writer.batch()));
        const size_t size = CO_TRY(co_await blocking([&] { return source.read_at(offset, buffer); }));
        if (size == 0) {
            CO_TRY(co_await writer.flush());
            comparison.confirmed(writer.confirmed(), true);
            co_return ok();
        }
        const std::string_view data(buffer.data(), size);
        if (comparison.wanted()) {
            // The digest is taken while the writes wait for room in the window, not before they may go.
            const auto hash = [&]() -> Task<void> {
                co_await blocking([&] { comparison.sent(data); });
                co_return ok();
            };
            CO_TRY(co_await when_both(hash(), writer.write(data)));
        } else {
            CO_TRY(co_await writer.write(data));
        }
        offset += size;
        transfer.arrived(writer.confirmed());
        comparison.confirmed(writer.confirmed(), false);
        CO_TRY(co_await transfer.end_step(size));
    }
}

/// What the server holds of a file that was written: its size, and the bytes of some ranges.
struct Stored {
    Attributes attributes;
    std::vector<std::pair<uint64_t, std::string>> samples;
};

/// Gives the file its access and asks for all of it in one go with the close, so that it costs no round trip of its
/// own. A sample that comes back short, as some servers answer, is completed afterwards. An owner that the account may
/// not give leaves the file the account's own.
Task<Stored> read_back(Client& client, FileWriter& writer, const std::string& path, uint64_t size,
                       const Access& access) {
    CO_TRY(co_await writer.flush());
    if (access.user_id && access.group_id) {
        // Before the permissions: a change of owner clears set-id bits on some systems.
        // Its answer is not awaited: what the file ends up with is read back below.
        std::ignore = writer.file().send(PacketType::fsetstat,
                                         Attributes{.user_id = access.user_id, .group_id = access.group_id});
    }
    Task<void> permitted =
        expect_ok(writer.file().send(PacketType::fsetstat, Attributes{.permissions = access.permissions}));
    struct Asked {
        uint64_t offset;
        size_t size;
        Pending pending;
    };
    std::vector<std::vector<Asked>> asked;
    for (const auto& [offset, length] : sample_ranges(size)) {
        std::vector<Asked>& pieces = asked.emplace_back();
        for (size_t done = 0; done < length;) {
            const size_t piece = std::min(length - done, client.largest_piece());
            const auto count = static_cast<uint32_t>(piece);
            pieces.push_back({offset + done, piece, writer.file().send(PacketType::read, offset + done, count)});
            done += piece;
        }
    }
    Task<Attributes> stated = expect_attributes(writer.file().send(PacketType::fstat));
    Task<void> closed = writer.close();

    Stored stored;
    bool short_answer = false;
    for (const std::vector<Asked>& pieces : asked) {
        auto& [offset, bytes] = stored.samples.emplace_back(pieces.front().offset, std::string());
        for (const Asked& piece : pieces) {
            const Reply reply = CO_TRY(co_await piece.pending->take());
            Result<FieldReader> fields = reply.expect(PacketType::data);
            const std::string_view data = failed_with(fields, Status::end_of_file)
                                              ? std::string_view()
                                              : CO_TRY(CO_TRY(std::move(fields)).text());
            short_answer |= data.size() < piece.size;
            if (bytes.size() + offset == piece.offset) bytes += data.substr(0, piece.size);
        }
    }
    const Result<void> permissions_set = co_await std::move(permitted);
    stored.attributes = CO_TRY(co_await std::move(stated));
    CO_TRY(co_await std::move(closed));
    // A server that keeps no permissions tells none; one that tells them must show no more than were asked for.
    if (stored.attributes.permissions && (*stored.attributes.permissions & 0777 & ~access.permissions) != 0) {
        co_return fail("the server did not narrow the permissions of '{}' to {:04o}{}", path, access.permissions,
                       permissions_set ? "" : fmt::format(": {}", permissions_set.error().chain()));
    }
    if (!short_answer) co_return stored;

    const RemoteHandle file = CO_TRY(co_await client.open(path, open_read));
    const auto ranges = sample_ranges(size);
    for (size_t i = 0; i < ranges.size(); ++i) {
        auto& [offset, bytes] = stored.samples[i];
        if (bytes.size() < ranges[i].second) {
            bytes += CO_TRY(co_await read_range(file, offset + bytes.size(), ranges[i].second - bytes.size()));
        }
    }
    co_return stored;
}

/// A server may acknowledge writes that it did not keep, or keep other bytes: what it holds is what counts.
Task<void> check_stored(const Stored& stored, const platform::File& source, const std::string& partial,
                        uint64_t written) {
    const std::optional<uint64_t> size = stored.attributes.size;
    if (!size) co_return fail("the server does not say how large '{}' is after the upload", partial);
    if (*size != written) {
        co_return fail(
            "the server holds {} bytes in '{}' where {} were written and acknowledged; the old file is as "
            "it was",
            *size, partial, written);
    }
    for (const auto& [offset, theirs] : stored.samples) {
        std::string ours(theirs.size() + 1, '\0');
        const size_t read = CO_TRY(co_await blocking([&] { return source.read_at(offset, ours); }));
        ours.resize(read);
        if (!ours.starts_with(theirs) || theirs.empty()) {
            co_return fail(
                "the server holds other bytes in '{}' than were written, from offset {} on; the old file is "
                "as it was",
                partial, offset);
        }
    }
    co_return ok();
}

/// Says what is left for a later attempt. `written` is the most that the server may hold. Where the channel has closed,
/// as one given up on for another file's unanswered open, the session's fresh one looks: a partial file that no record
/// could know would stay on the server for good.
Task<void> leave_partial(Transfer& transfer, Client& used, const std::string& path, uint64_t written) {
    ClientPtr fresh;
    if (!used.is_open() && transfer.request().clients) {
        Result<ClientPtr> opened = co_await with_timeout(abandon_limit, transfer.request().clients());
        if (opened) fresh = *std::move(opened);
    }
    Client& client = fresh ? *fresh : used;
    const Result<Attributes> found = co_await with_timeout(abandon_limit, client.lstat(path));
    const int64_t modified = found ? nanoseconds(*found) : 0;
    transfer.arrived(written);
    const auto owned = found ? owners(*found) : std::nullopt;
    // One that no record knows as this program's could never be resumed: it goes.
    if (!co_await blocking([&] { return transfer.keep_partial(modified, 0, owned); })) {
        std::ignore = co_await with_timeout(abandon_limit, client.remove(path));
        co_await blocking([&] { transfer.forget_partial(); });
    }
    co_return ok();
}

/// A source that was rewritten while it was read is not what was sent, even when its size and time were put back.
Result<void> check_unchanged(const platform::File& source, const SourceState& before, const Path& path) {
    const platform::FileStatus status = TRY(source.status());
    const SourceState now{status.size, status.modified_ns, status.changed_ns, status.device, status.node};
    if (now != before) return fail("'{}' changed while it was sent; the destination is as it was", path);
    return ok();
}

/// Where the upload made the folder that the file goes to, that folder must still be there when the file takes its
/// name: another account that may write to a folder on the way could have swapped it for a link, and the file would
/// replace another behind it. A partial file made behind such a link is a new file of the owner's alone, and its
/// rename fails here.
Task<void> guard_folder(Client& client, const PlannedFile& file) {
    if (file.folder.empty()) co_return ok();
    co_return co_await still_at(client, remote_parent(file.remote), file.folder, "upload", file.root);
}

Task<void> upload(Transfer& transfer, Client& client, const platform::File& source, const SourceState& before,
                  const Access& access, RemotePartial& partial) {
    transfer.begin_copy(partial.kept);
    FileWriter writer(std::move(partial.file), partial.kept, transfer.pacing());
    // The read-back holds all of a small file already.
    Comparison comparison(*transfer.request().digest, partial.path, partial.kept, before.size,
                          sample_ranges(transfer.file().size).size() > 1);
    const auto copy_all = [&]() -> Task<void> { return copy(transfer, source, writer, comparison); };
    const auto compare = [&]() -> Task<void> { return when_both(comparison.run(), comparison.run()); };
    if (const Result<void> copied = co_await when_both(copy_all(), compare()); !copied) {
        co_await shielded(with_timeout(abandon_limit, writer.abandon()));
        co_await shielded(leave_partial(transfer, client, partial.path, writer.sent()));
        co_return copied;
    }
    transfer.arrived(writer.confirmed());
    const Result<Stored> stored = co_await read_back(client, writer, partial.path, writer.confirmed(), access);
    Result<void> whole = stored ? transfer.check_whole() : Result<void>(fail(stored.error()));
    if (whole) whole = co_await blocking([&] { return check_unchanged(source, before, transfer.file().local); });
    if (whole) whole = co_await check_stored(*stored, source, partial.path, writer.confirmed());
    if (!whole) {
        co_await shielded(leave_partial(transfer, client, partial.path, writer.sent()));
        co_return whole;
    }

    // The rename goes by name, through whatever the folder has become since the partial file was made there.
    if (const Result<void> there = co_await guard_folder(client, transfer.file()); !there) {
        co_await shielded(leave_partial(transfer, client, partial.path, writer.sent()));
        co_return there;
    }
    // Cancelling halfway would leave neither file in place, or report a replaced file as untouched.
    CO_TRY(co_await shielded(move_into_place(client, partial.path, transfer.file().remote, writer.confirmed())));
    co_await blocking([&] { transfer.forget_partial(); });
    co_return ok();
}

/// Opens the file where the plan found it. A link put at its name is not followed; and where it was found in a folder,
/// the handle must hold the file at its name, in that folder as the system resolves it now: another account that may
/// write to a folder on the way could have swapped one for a link to the user's own files.
Result<platform::File> open_source(const PlannedFile& file) {
    platform::File opened =
        TRY(platform::File::open(file.local, platform::OpenMode::read, {.links = platform::Links::no_follow}));
    if (file.local_folder.empty()) return opened;
    const platform::FileStatus held = TRY(opened.status());
    const auto named = platform::file_status(file.local, platform::Links::no_follow);
    const auto folder = platform::canonical_path(file.local.parent_path());
    if (!named || !named->is_same_file(held) || !folder || *folder != file.local_folder) {
        return fail("'{}' is not where the upload found it in '{}' any more; nothing of it was sent", file.local,
                    file.local_folder);
    }
    return opened;
}

}  // namespace

Task<void> run_upload_job(Transfer& transfer) {
    Client& client = transfer.client();
    transfer.report(TransferStatus::running);

    if (!transfer.file().skipped.empty()) co_return fail("{}", transfer.file().skipped);
    const platform::File source = CO_TRY(co_await blocking([&] { return open_source(transfer.file()); }));
    if (const auto& check = transfer.request().source_check)
        CO_TRY(co_await blocking([&] { return check(source, transfer.file()); }));
    const platform::FileStatus status = CO_TRY(co_await blocking([&] { return source.status(); }));
    if (!status.is_file()) co_return fail("{}", skip_reason(path_text(transfer.file().local)));
    transfer.set_total(status.size);
    const SourceState now{status.size, status.modified_ns, status.changed_ns, status.device, status.node};
    // Asked along with the partial file's requests, so that it costs no round trip of its own.
    Task<Attributes> replaced = client.lstat(transfer.file().remote);
    Result<RemotePartial> opened = co_await open_partial(transfer, client, source, now, status.permissions & 0700);
    const Access access =
        CO_TRY(co_await access_for(std::move(replaced), status.permissions & (transfer.file().reach | 0700)));
    RemotePartial partial = CO_TRY(std::move(opened));
    co_await blocking([&] { transfer.own_partial(partial.path, now, {}, partial.kept); });
    co_return co_await upload(transfer, client, source, now, access, partial);
}

}  // namespace tessaron::sftp
