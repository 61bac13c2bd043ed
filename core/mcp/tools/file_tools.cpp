/*
 * Lists, reads, writes, changes and rolls back files on a remote host over SFTP. Each call has two
 * stages: the first checks the arguments and returns a prepared call holding the paths to be
 * judged, a preview and a closure; the closure does the work when it is run. The closures keep the
 * context by reference, so it must outlive them. Changes first compare where their paths lead now
 * with where they led at the first stage. Writing, renaming and deleting a file also try to copy
 * it beforehand, and report the copy in the result.
 */
#include "base/utf8.h"
#include "mcp/tools/backup.h"
#include "mcp/tools/remote_places.h"
#include "mcp/tools/tool.h"
#include "sftp/changes.h"
#include "sftp/contents.h"
#include "sftp/listing.h"

namespace tessaron::mcp {
namespace {

// The target must already have a session, for the pointer is followed without a test; `reading`
// tests for one before it calls this.
sftp::RemoteFiles& files_of(const ToolContext& context) {
    return context.target.session->files();
}

/// Each failure names its path: the server's own words ("Failure", "No such file") do not.
template <class T>
Result<T> naming(Result<T> result, std::string_view doing, std::string_view path) {
    // An error that already quotes the path is passed on as it is, so that the path is not named
    // twice. A bare "Failure" while reading '/srv/a' gets "failed reading remote file '/srv/a'" as
    // its context.
    if (result || result.error().chain().contains(fmt::format("'{}'", path))) return result;
    return with_context(std::move(result), "failed {} '{}'", doing, path);
}

Task<json::Object> sftp_list_dir(const ToolContext& context) {
    const std::string path = context.arguments.text("path").value_or(".");
    const auto listing =
        CO_TRY(naming(co_await sftp::remote_list_dir(files_of(context), path), "listing remote directory", path));
    co_return json::Object{
        {"count", listing.entries.size()}, {"entries", json::to_value(listing.entries)}, {"path", listing.path}};
}

Task<json::Object> sftp_read_file(const ToolContext& context) {
    const std::string path = CO_TRY(context.arguments.required("remote_path"));
    const std::string content =
        CO_TRY(naming(co_await sftp::remote_read_text(files_of(context), path), "reading remote file", path));
    co_return json::Object{{"content", content}, {"remotePath", path}};
}

/// The policy holds what a read reaches against the program's own files, links followed: any server may be this
/// machine reached another way.
template <Task<json::Object> (*run)(const ToolContext&)>
Task<PreparedCall> reading(const ToolContext& context, std::string path) {
    PreparedCall call{{.read_paths = {path}}, "", [&context] { return run(context); }};
    if (context.target.session) {
        // What cannot be resolved does not exist yet, and is read as written.
        if (auto real = co_await real_remote_place(files_of(context), path)) call.judged.read_paths.push_back(*real);
    }
    co_return call;
}

// The default must match the one in `sftp_list_dir`: that function takes the argument from the
// context again and is not handed the path judged here.
Task<PreparedCall> prepare_list_dir(const ToolContext& context) {
    co_return co_await reading<sftp_list_dir>(context, context.arguments.text("path").value_or("."));
}

Task<PreparedCall> prepare_read_file(const ToolContext& context) {
    std::string path = CO_TRY(context.arguments.required("remote_path"));
    co_return co_await reading<sftp_read_file>(context, std::move(path));
}

/// The backup's path, and where a file that was there has none, why: the agent and whoever reads its answer learn that
/// this change cannot be rolled back.
void add_backup(json::Object& result, const Backup& backup) {
    result["backupPath"] = json::to_value(backup.path);
    if (backup.missed) result["backupMissed"] = *backup.missed;
}

Task<json::Object> write_file(sftp::RemoteFiles& files, std::string path, std::string content) {
    // The copy has to come first, since the write replaces the contents that it would save.
    const Backup backup = co_await backup_remote_file(files, path);
    CO_TRY(naming(co_await sftp::remote_write_text(files, path, content), "writing remote file", path));
    json::Object result{{"bytes", content.size()}, {"remotePath", path}, {"written", true}};
    add_backup(result, backup);
    co_return result;
}

/// Runs `change` on the files that `paths` led to when the call was judged, and on no others.
template <auto change, class... Arguments>
Task<json::Object> as_judged(sftp::RemoteFiles& files, std::vector<std::string> paths, std::vector<std::string> judged,
                             Arguments... arguments) {
    // Between judging and running, a link on the way may have been pointed elsewhere. A difference
    // ends the call with an error before `change` starts. The parameters are taken by value
    // because the coroutine's frame must own them after the closure that called it has returned.
    CO_TRY(co_await expect_same_places(files, std::move(paths), std::move(judged)));
    co_return co_await change(files, std::move(arguments)...);
}

/// What fills space and shows nothing: runs of blank lines, and long runs of blanks inside a line, are each written
/// as one note, so that a few lines of a preview cannot be filled by them while the text that matters lies below.
std::string without_empty_runs(std::string_view text) {
    constexpr size_t longest_blanks = 16;
    std::string shown;
    size_t blank_lines = 0;
    // Run before each line that is shown and once at the end. A single blank line stays as it is;
    // three in a row become "[3 blank lines]".
    const auto note_blank_lines = [&] {
        if (blank_lines > 1) shown += fmt::format("[{} blank lines]\n", blank_lines);
        if (blank_lines == 1) shown += '\n';
        blank_lines = 0;
    };
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        // A last line without a line break is shown even if it is blank: counting it would put a
        // line break into the preview that the content does not have.
        if (trim(line).empty() && end < text.size()) {
            ++blank_lines;
        } else {
            note_blank_lines();
            for (size_t at = 0; at < line.size();) {
                // When only blanks follow, the search finds nothing and the line's size stands in,
                // so blanks at the end of a line are measured too.
                const size_t blanks = std::min(line.find_first_not_of(" \t\r\f\v", at), line.size()) - at;
                if (blanks >= longest_blanks) {
                    shown += fmt::format(" [{} blanks] ", blanks);
                    at += blanks;
                } else {
                    // A run of 15 is copied one character at a time. What is left of it is
                    // measured again on each turn and only gets shorter, so a run is either noted
                    // whole or copied whole.
                    shown += line[at];
                    ++at;
                }
            }
            if (end < text.size()) shown += '\n';
        }
        // After the last line this goes past the end and stops the loop; a text that ends in a
        // line break therefore gets no extra empty line.
        start = end + 1;
    }
    note_blank_lines();
    return shown;
}

/// The approval shows what would be written, not only where: its start and its end, within a bound, with what shows
/// nothing written short.
std::string write_preview(std::string_view path, std::string_view content) {
    constexpr size_t head_chars = 2000;
    constexpr size_t head_lines = 40;
    constexpr size_t tail_chars = 1000;
    constexpr size_t tail_lines = 15;
    // Direction marks, control and invisible characters would show the text otherwise than it runs: they are shown
    // escaped, but for the tabs that indent it.
    std::string text;
    // Empty runs are taken out before the escaping and the cutting, so the bounds below are spent
    // on text that can be seen.
    for (const std::string_view line : split(without_empty_runs(content), "\n")) {
        // Every piece is followed by a tab, and the last tab of the line is then turned into its
        // line break: "a", "b" gives "a", tab, "b", tab, and then the break in place of the second
        // tab.
        for (const std::string_view piece : split(line, "\t")) text += peer_text(piece, piece.size()) + '\t';
        text.back() = '\n';
    }
    // The loop ends every line with a break, also the last one, which had none in the text it was
    // split from.
    if (!text.empty()) text.pop_back();
    // Keeps at most `most` lines from one end. A line break on the very edge is not counted: seen
    // from the end it only closes the last line. With `most` 2, "a\nb\nc\n" cut from the end gives
    // "b\nc\n", and from the start "a\nb\n".
    const auto cut_lines = [](std::string_view piece, size_t most, bool from_end) {
        size_t lines = 0;
        for (size_t i = 0; i < piece.size(); ++i) {
            const size_t at = from_end ? piece.size() - 1 - i : i;
            if (piece[at] == '\n' && i > 0 && ++lines == most)
                return from_end ? piece.substr(at + 1) : piece.substr(0, at + 1);
        }
        return piece;
    };
    // Whichever bound is reached first cuts: 2000 characters or 40 lines.
    const std::string_view head = cut_lines(first_chars(text, head_chars), head_lines, false);
    std::string_view tail =
        cut_lines(last_chars(std::string_view(text).substr(head.size()), tail_chars), tail_lines, true);
    // The tail is taken only from what follows the head, so the two never overlap and this
    // unsigned difference cannot wrap. At zero they join into the whole text, without a note
    // between them.
    const size_t hidden = text.size() - head.size() - tail.size();
    const std::string shown = hidden == 0
                                  ? std::string(head) + std::string(tail)
                                  : fmt::format("{}\n... ({} characters not shown) ...\n{}", head, hidden, tail);
    // The size is that of the content as it would be written, not of the escaped and shortened
    // text shown.
    return fmt::format("sftp_write_file {} ({} bytes)\n{}", path, content.size(), shown);
}

Task<PreparedCall> sftp_write_file(const ToolContext& context) {
    const std::string path = CO_TRY(context.arguments.required("remote_path"));
    const auto content = context.arguments.exact_text("content");
    if (!content) co_return missing_argument("content");
    // Refused before the host is asked where the path leads, and before a preview is built of the
    // text.
    if (content->size() > sftp::inline_editor_max_bytes) {
        co_return fail("content for '{}' exceeds max allowed size ({} > {} bytes)", path, content->size(),
                       sftp::inline_editor_max_bytes);
    }
    // The same list serves twice: it is judged as the other paths of the call, and it is what the
    // closure compares with before it writes. The write itself still goes to `path` as given.
    std::vector<std::string> real = CO_TRY(co_await real_remote_places(files_of(context), {path}));
    co_return PreparedCall{
        {.path = path, .other_paths = real}, write_preview(path, *content), [&context, path, content, real] {
            return as_judged<write_file>(files_of(context), {path}, real, path, *content);
        }};
}

// One `sftp_manage` call after its arguments were checked: a rename or chmod is sure to have its
// operand, and the other actions have none. `is_dir` matters only to a deletion, where an empty
// value means that the host is asked.
struct Change {
    std::string action;
    std::string path;
    std::optional<std::string> operand;  ///< the new path or the mode
    std::optional<bool> is_dir;
};

Result<Change> read_change(const Arguments& arguments) {
    Change change{.is_dir = arguments.flag("is_dir")};
    change.action = TRY(arguments.required("action"));
    change.path = TRY(arguments.required("path"));
    if (change.action == "rename" || change.action == "chmod") {
        change.operand = TRY(arguments.required(change.action == "rename" ? "new_path" : "mode"));
    } else if (change.action != "mkdir" && change.action != "delete") {
        // `apply_change` has no branch for an unknown action and relies on this refusal.
        return fail("unsupported sftp_manage action: '{}'", change.action);
    }
    return change;
}

Task<json::Object> apply_change(sftp::RemoteFiles& files, Change change) {
    // Stays empty for mkdir and chmod, which leave the contents of files as they are.
    Backup backup;
    if (change.action == "mkdir") {
        CO_TRY(co_await sftp::remote_mkdir(files, change.path));
    } else if (change.action == "chmod") {
        CO_TRY(co_await sftp::remote_chmod(files, change.path, *change.operand, false));
    } else if (change.action == "rename") {
        // Taken under the old name, where nothing is left once the rename is done.
        backup = co_await backup_remote_file(files, change.path);
        CO_TRY(co_await sftp::remote_rename(files, change.path, *change.operand));
    } else {
        // What reaches this branch is a deletion, as `read_change` lets only four actions through;
        // a fifth one added there without a branch here would delete its path. If the caller did
        // not say what the path is and the host cannot tell, it is treated as a file.
        if (!change.is_dir) change.is_dir = (co_await sftp::remote_stat(files, change.path)).value_or(false);
        // A folder is deleted without a copy, and the result then gives no reason for the missing
        // one.
        if (!*change.is_dir) backup = co_await backup_remote_file(files, change.path);
        CO_TRY(co_await sftp::remote_delete(files, change.path, *change.is_dir));
    }
    json::Object result{{"action", change.action}, {"ok", true}, {"path", change.path}};
    add_backup(result, backup);
    co_return result;
}

Task<PreparedCall> sftp_manage(const ToolContext& context) {
    const Change change = CO_TRY(read_change(context.arguments));
    // A rename touches two places, so both are resolved now and compared again before it runs.
    // `changed` and `real` belong together: a path added to one has to be resolved into the other.
    std::vector<std::string> changed{change.path};
    if (change.action == "rename") changed.push_back(*change.operand);
    const std::vector<std::string> real = CO_TRY(co_await real_remote_places(files_of(context), changed));
    PreparedCall call{{.action = change.action, .path = change.path, .other_paths = real},
                      fmt::format("sftp_manage {} {}", change.action, change.path),
                      [&context, change, changed, real] {
                          return as_judged<apply_change>(files_of(context), changed, real, change);
                      }};
    // Renaming /a to /b reads "sftp_manage rename /a (/b)", and a chmod shows its mode in the same
    // place.
    if (change.operand) call.preview += fmt::format(" ({})", *change.operand);
    // The new name is judged as written as well as resolved. A chmod's operand is a mode and no
    // path, so it is left out.
    if (change.action == "rename") call.judged.other_paths.push_back(*change.operand);
    co_return call;
}

Task<json::Object> restore(sftp::RemoteFiles& files, std::string backup, std::string target) {
    // The backup is read completely before the target is opened for writing, so a failed read
    // leaves the target as it was.
    const std::string bytes = CO_TRY(naming(co_await read_backup(files, backup), "reading backup", backup));
    CO_TRY(naming(co_await sftp::remote_write_text(files, target, bytes), "restoring remote file", target));
    co_return json::Object{{"backupPath", backup}, {"bytes", bytes.size()}, {"restored", true}, {"targetPath", target}};
}

Task<PreparedCall> sftp_rollback(const ToolContext& context) {
    const std::string backup = CO_TRY(context.arguments.required("backup_path"));
    const std::string target = CO_TRY(context.arguments.required("target_path"));
    // Checks by its path that the backup lies in a backup folder; links are dealt with when
    // `read_backup` reads it. The home is asked for first because the backup folder is found from
    // it.
    if (!is_backup_path(files_of(context), backup, co_await sftp::home_folder(files_of(context)))) {
        co_return fail("INVALID_BACKUP_PATH: backup_path must be inside the Tessaron MCP backup directory");
    }
    // Only the target is resolved and compared again, being the one place that a rollback changes.
    std::vector<std::string> real = CO_TRY(co_await real_remote_places(files_of(context), {target}));
    co_return PreparedCall{{.path = target, .other_paths = real},
                           fmt::format("sftp_rollback {} -> {}", backup, target),
                           [&context, backup, target, real] {
                               return as_judged<restore>(files_of(context), {target}, real, backup, target);
                           }};
}

constexpr Tool tools[] = {
    {"sftp_list_dir", Addressing::session, prepare_list_dir, false},
    {"sftp_read_file", Addressing::session, prepare_read_file},
    {"sftp_write_file", Addressing::session, sftp_write_file},
    {"sftp_manage", Addressing::session, sftp_manage},
    {"sftp_rollback", Addressing::session, sftp_rollback},
};

}  // namespace

// The span views a constant array that lives as long as the program, so it can be kept.
std::span<const Tool> file_tools() {
    return tools;
}

}  // namespace tessaron::mcp
