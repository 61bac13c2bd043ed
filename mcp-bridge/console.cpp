#include "bridge/console.h"

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "base/async.h"
#include "base/record.h"
#include "base/text.h"
#include "base/utf8.h"

namespace tessaron::bridge {

Reply to_reply(const std::optional<json::Value>& value) {
    return value ? Reply(json::to_text(*value)) : std::nullopt;
}

Result<void> write_stdout_line(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!text.ends_with('\n')) std::fputc('\n', stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return fail(std::error_code(errno, std::generic_category()));
    return ok();
}

void remark(std::string_view text) {
    std::fputs(fmt::format("[tessaron-mcp] {}\n", text).c_str(), stderr);
}

Result<void> serve_standard_input(const std::function<Task<Reply>(std::string_view message)>& answer) {
    std::ios::sync_with_stdio(false);  // or it is read byte by byte
    for (std::string line; std::getline(std::cin, line);) {
        if (!is_utf8(line)) return fail("stream did not contain valid UTF-8");
        if (is_blank(line)) continue;
        const Reply reply = TRY(block_on(answer(trim(line))));
        if (reply) TRY(write_stdout_line(*reply));
    }
    if (std::cin.bad()) return fail(std::error_code(errno, std::generic_category()));
    return ok();
}

}  // namespace tessaron::bridge
