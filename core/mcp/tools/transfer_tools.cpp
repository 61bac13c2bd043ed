// A transfer is judged by every file that it will write, so its folders are walked before the policy is asked.

#include <set>

#include "base/async.h"
#include "base/paths.h"
#include "mcp/local_places.h"
#include "mcp/tools/remote_places.h"
#include "mcp/tools/tool.h"
#include "mcp/tools/transfer_runner.h"
#include "platform/path.h"
#include "sftp/listing.h"
#include "sftp/transfer/plan.h"

namespace tessaron::mcp {
namespace {

using sftp::PlannedFile;
using Destination = std::string (*)(const PlannedFile&);

std::string remote_destination(const PlannedFile& file) {
    return file.remote;
}

std::string local_destination(const PlannedFile& file) {
    return platform::path_to_utf8(file.local);
}

std::vector<std::string> destinations(const std::vector<PlannedFile>& files, Destination destination) {
    std::vector<std::string> paths;
    for (const PlannedFile& file : files) paths.push_back(destination(file));
    return paths;
}

/// Leaves out the files that have appeared since `judged` was.
sftp::FileFilter only(const std::vector<std::string>& judged, Destination destination) {
    return [known = std::set(judged.begin(), judged.end()), destination](const PlannedFile& file) {
        return known.contains(destination(file));
    };
}

/// Uploads into the folders that the files led to when the call was judged, and into no others.
Task<json::Object> upload_as_judged(const ToolContext& context, sftp::RemoteFiles& files, TransferStarter start,
                                    std::vector<std::string> landing, std::vector<std::string> judged) {
    CO_TRY(co_await expect_same_places(files, std::move(landing), std::move(judged)));
    co_return co_await run_mcp_file_transfer(context.service, std::move(start));
}

sftp::SourceCheck judge_again(const Path& data_dir) {
    return [data_dir](const platform::File& opened, const PlannedFile& file) {
        return check_upload_source(opened, file.local, data_dir);
    };
}

/// What the audit log keeps of an upload: where it went, and which of this machine's files left, as many as fit.
std::string upload_record(std::string_view remote_dir, const std::vector<PlannedFile>& planned) {
    constexpr size_t most_named = 40;
    constexpr size_t longest_names = 3000;
    std::string record = fmt::format("-> {}\n{} local file(s):", remote_dir, planned.size());
    size_t named = 0;
    for (const PlannedFile& file : planned) {
        const std::string name = platform::path_to_utf8(file.local);
        if (named == most_named || record.size() + name.size() > longest_names) break;
        record += "\n" + name;
        ++named;
    }
    if (named < planned.size()) record += fmt::format("\n... and {} more", planned.size() - named);
    return record;
}

Task<PreparedCall> sftp_upload(const ToolContext& context) {
    const std::string remote_dir = CO_TRY(context.arguments.required("remote_dir"));
    const auto sources = context.arguments.texts("local_paths");
    if (sources.empty()) co_return fail("local_paths must be a non-empty array");
    sftp::RemoteFiles& files = context.target.session->files();
    const std::string folder = CO_TRY(co_await sftp::resolve_remote_path(files, remote_dir));
    const auto planned = CO_TRY(co_await blocking([&] { return sftp::survey_upload(sources, folder); }));
    const auto written = destinations(planned, remote_destination);
    // The server follows the links of folders that exist already, and of files that an upload replaces.
    std::vector<std::string> landing = written;
    landing.push_back(folder);
    const std::vector<std::string> real = CO_TRY(co_await real_remote_places(files, landing));
    McpPolicyRequest judged{.path = remote_dir, .other_paths = written};
    std::ranges::copy(real, std::back_inserter(judged.other_paths));
    co_await blocking([&] {
        std::vector<Path> read;
        for (const PlannedFile& file : planned) read.push_back(file.local);
        note_local_reads(judged, read, context.core.storage().data_dir);
    });

    // What was judged harmless is judged again as it is sent; what the user let go as it was shown goes.
    sftp::SourceCheck check = judged.reads_secrets ? sftp::SourceCheck() : judge_again(context.core.storage().data_dir);
    const TransferStarter start = [&context, &files, sources, folder, filter = only(written, remote_destination),
                                   check = std::move(check)](auto sink) {
        return context.core.transfers().start_upload(files, sources, folder, std::move(sink), filter, check);
    };
    co_return PreparedCall{
        std::move(judged),
        fmt::format("sftp_upload ({} item(s)) -> {}\n{}", sources.size(), remote_dir, fmt::join(sources, "\n")),
        [&context, &files, start, landing, real] { return upload_as_judged(context, files, start, landing, real); },
        upload_record(remote_dir, planned)};
}

/// Where the system will really write: absolute, and through whatever links exist.
Result<Path> real_place(const Path& path) {
    std::error_code error;
    const Path absolute = std::filesystem::absolute(path, error);
    const Path real = error ? Path() : std::filesystem::weakly_canonical(absolute, error);
    if (error) return fail(CoreError(error).context(fmt::format("failed resolving local path '{}'", path)));
    return real;
}

Task<PreparedCall> sftp_download(const ToolContext& context) {
    const std::string remote_path = CO_TRY(context.arguments.required("remote_path"));
    const std::string local_dir = CO_TRY(context.arguments.required("local_dir"));
    sftp::RemoteFiles& files = context.target.session->files();
    auto is_dir = context.arguments.flag("is_dir");
    if (!is_dir) is_dir = (co_await sftp::remote_stat(files, remote_path)).value_or(false);
    const Path folder = CO_TRY(co_await blocking([&] { return real_place(platform::path_from_utf8(local_dir)); }));
    const auto planned = CO_TRY(co_await sftp::survey_download(files, remote_path, folder, *is_dir));
    const auto written = destinations(planned, local_destination);

    const std::string download_dir = context.core.storage().settings.read()->default_download_dir;
    const LocalWrite local_write = co_await blocking([&] {
        const LocalPlaces places = find_local_places(context.core.storage().data_dir, download_dir);
        LocalWrite worst = rate_local_write(folder, places);
        for (const PlannedFile& file : planned) worst = std::max(worst, rate_local_write(file.local, places));
        return worst;
    });

    const std::string folder_text = platform::path_to_utf8(folder);
    const TransferStarter start = [=, &context, &files, filter = only(written, local_destination)](auto sink) {
        return context.core.transfers().start_download(files, remote_path, folder_text, *is_dir, std::move(sink),
                                                       filter);
    };
    McpPolicyRequest judged{
        .path = folder_text, .other_paths = written, .read_paths = {remote_path}, .local_write = local_write};
    // Any server may be this machine reached another way, and show the program's own files.
    for (const PlannedFile& file : planned) judged.read_paths.push_back(file.remote);
    if (auto real = co_await real_remote_place(files, remote_path)) judged.read_paths.push_back(*real);
    co_return PreparedCall{std::move(judged), fmt::format("sftp_download {} -> {}", remote_path, display_path(folder)),
                           [&context, start] { return run_mcp_file_transfer(context.service, start); }};
}

constexpr Tool tools[] = {
    {"sftp_upload", Addressing::session, sftp_upload},
    {"sftp_download", Addressing::session, sftp_download, false},
};

}  // namespace

std::span<const Tool> transfer_tools() {
    return tools;
}

}  // namespace tessaron::mcp
