#include "ops/crontab.h"

#include "base/text.h"
#include "ops/embedded/install_crontab_script.h"
#include "ops/remote_command.h"

namespace tessaron::ops {
namespace {

/// `crontab -l` fails alike for a missing crontab and for an unreadable one; only its words tell them apart.
bool says_no_crontab(std::string_view complaint) {
    const bool in_busybox_words = complaint.contains("can't open") && complaint.contains("No such file");
    return complaint.contains("no crontab for") || in_busybox_words;
}

/// The crontab's text; empty where the user has none. A crontab that cannot be read is an error, not an empty one.
Task<ssh::ExecResult> read_crontab(TessaronCore& core, const std::string& session_id, std::string_view failure) {
    auto result = CO_TRY(co_await run_in_posix_shell(core, session_id, "env LC_ALL=C crontab -l"));
    if (result.exit_code != 0) {
        if (says_no_crontab(result.err)) co_return ssh::ExecResult{};
        co_return fail("{}: {}", failure, complaint_of(result));
    }
    co_return result;
}

Task<std::string> read_for_rewriting(TessaronCore& core, const std::string& session_id) {
    const auto result = CO_TRY(co_await read_crontab(core, session_id, "failed reading the current crontab"));
    // Other bytes have been replaced on the way here, and writing them back would spoil paths and commands.
    if (result.out.contains("\uFFFD")) co_return fail("the current crontab is not UTF-8 text; edit it with crontab -e");
    co_return result.out;
}

}  // namespace

Task<std::vector<CrontabJob>> list_crontab_jobs_core(TessaronCore& core, std::string session_id) {
    const auto result = CO_TRY(co_await read_crontab(core, session_id, "failed reading the crontab"));
    co_return parse_crontab_jobs(result.out);
}

Task<std::vector<CrontabJob>> save_crontab_jobs(TessaronCore& core, std::string session_id,
                                                std::vector<CrontabJob> jobs) {
    const std::string current = CO_TRY(co_await read_for_rewriting(core, session_id));
    const std::string text = CO_TRY(render_crontab_jobs(current, jobs));
    // On standard input: the command line of a process is open to every account on the server.
    const auto result = CO_TRY(co_await run_in_posix_shell_with_input(
        core, session_id, script_command(embedded::install_crontab_script), text));
    if (result.exit_code != 0) co_return fail("failed installing crontab: {}", complaint_of(result));
    co_return co_await list_crontab_jobs_core(core, std::move(session_id));
}

}  // namespace tessaron::ops
