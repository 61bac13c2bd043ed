/*
 * Builds a shell prologue that compares script digests before a command runs, and recognises its
 * refusal afterwards. `unchanged_scripts_check` writes the text and a random token;
 * `check_scripts_unchanged` later looks for that same token in the result, so both must be given
 * the same `ScriptCheck`.
 */
#include "mcp/tools/script_check.h"

#include <fmt/format.h>

#include "base/base64.h"
#include "base/text.h"
#include "crypto/digest.h"
#include "crypto/random.h"

namespace tessaron::mcp {

/// `tessaron_same PATH DIGEST`. `case` is a word of the language, which no function or alias of the account's can
/// stand in for; the programs are named by their paths, so that no folder on the search path can.
constexpr std::string_view same_file =
    "tessaron_same() { [ -f \"$1\" ] && [ ! -p \"$1\" ] || return 1; "
    "for tessaron_t in /usr/bin/sha256sum /bin/sha256sum /usr/bin/shasum /usr/bin/openssl /bin/busybox "
    "/usr/bin/busybox; do [ -x \"$tessaron_t\" ] || continue; case ${tessaron_t##*/} in "
    "shasum) tessaron_h=$(\"$tessaron_t\" -a 256 < \"$1\");; "
    "openssl) tessaron_h=$(\"$tessaron_t\" dgst -sha256 < \"$1\");; "
    "busybox) tessaron_h=$(\"$tessaron_t\" sha256sum < \"$1\");; "
    "*) tessaron_h=$(\"$tessaron_t\" < \"$1\");; esac 2>/dev/null || continue; "
    "case $tessaron_h in \"$2 \"*|*\"= $2\") return 0;; esac; done; return 1; }; if";

// The text reads `if tessaron_same P1 D1 && tessaron_same P2 D2; then ...; else ...; fi`, so the
// first mismatch decides. Files are fed to the digest program by redirection, so a name with a
// leading dash is not taken for an option.
ScriptCheck unchanged_scripts_check(const ScriptTexts& scripts) {
    if (scripts.empty()) return {};
    std::string token = hex_encode(random_bytes(12));
    std::string check(same_file);
    const char* joint = " ";
    for (const auto& [path, text] : scripts) {
        check += fmt::format("{}tessaron_same {} {}", joint, shell_quote(path), hex_encode(sha256(text)));
        joint = " && ";
    }
    // The helper names are unset before the command starts. On refusal, `exit` ends the shared
    // shell before it reaches the command on the next line.
    check += fmt::format(
        "; then unset -f tessaron_same; unset tessaron_t tessaron_h; else "
        "echo \"tessaron {}: a script that the command runs is not what was judged with it\" >&2; exit {}; fi\n",
        token, changed_script_status);
    return {std::move(check), std::move(token)};
}

Result<void> check_scripts_unchanged(const ScriptCheck& check, const ssh::ExecResult& run) {
    // Status 126 alone proves nothing, as shells also give it for a program that cannot be
    // executed. The empty token is tested first because every text contains an empty string.
    if (check.token.empty() || run.exit_code != changed_script_status || !run.err.contains(check.token)) return ok();
    return fail(
        "the command was not run: a script that it runs by its path changed on the server after it was read and "
        "judged with the command, or the server has no program in /usr/bin or /bin to tell; call again to judge it "
        "as it is now");
}

}  // namespace tessaron::mcp
