#include "ops/crontab.h"

#include "base/base64.h"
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

Task<std::string> read_for_rewriting(TessaronCore& core, const std::string& session_id) {
    const auto result = CO_TRY(co_await run_remote_command(core, session_id, "env LC_ALL=C crontab -l"));
    if (result.exit_code != 0) {
        if (says_no_crontab(result.err)) co_return "";
        co_return fail("failed reading the current crontab: {}", complaint_of(result));
    }
    // Other bytes have been replaced on the way here, and writing them back would spoil paths and commands.
    if (result.out.contains("\uFFFD")) co_return fail("the current crontab is not UTF-8 text; edit it with crontab -e");
    co_return result.out;
}

}  // namespace

Task<std::vector<CrontabJob>> list_crontab_jobs_core(TessaronCore& core, std::string session_id) {
    const auto result =
        CO_TRY(co_await run_remote_command(core, std::move(session_id), "crontab -l 2>/dev/null || true"));
    co_return parse_crontab_jobs(result.out);
}

Task<std::vector<CrontabJob>> save_crontab_jobs(TessaronCore& core, std::string session_id,
                                                std::vector<CrontabJob> jobs) {
    const std::string current = CO_TRY(co_await read_for_rewriting(core, session_id));
    const std::string text = CO_TRY(render_crontab_jobs(current, jobs));
    const std::string command =
        replace_all(script_command(embedded::install_crontab_script), "<B64>", base64_encode(text));
    const auto result = CO_TRY(co_await run_remote_command(core, session_id, command));
    if (result.exit_code != 0) co_return fail("failed installing crontab: {}", complaint_of(result));
    co_return co_await list_crontab_jobs_core(core, std::move(session_id));
}

}  // namespace tessaron::ops
