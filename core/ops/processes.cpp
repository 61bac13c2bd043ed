#include "ops/processes.h"

#include "base/text.h"
#include "ops/remote_command.h"

namespace tessaron::ops {

Task<void> kill_remote_process(TessaronCore& core, std::string session_id, uint32_t pid) {
    // Some shells read a larger number as negative, and -1 stands for every process of the user.
    if (pid == 0 || !std::in_range<int32_t>(pid)) co_return fail("invalid pid {}", pid);
    const std::string command = fmt::format("kill -15 {}", pid);
    const auto result = CO_TRY(co_await run_remote_command(core, std::move(session_id), command));
    if (result.exit_code == 0) co_return ok();
    if (!is_blank(result.err)) co_return fail("{}", trim(result.err));
    co_return fail("{} failed with exit code {}", command, result.exit_code);
}

}  // namespace tessaron::ops
