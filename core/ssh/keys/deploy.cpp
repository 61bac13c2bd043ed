#include "ssh/keys/deploy.h"

#include "base/base64.h"
#include "base/text.h"
#include "ssh/exec.h"
#include "ssh/keys/public_key.h"

namespace tessaron::ssh {
namespace {

using namespace std::string_view_literals;

constexpr Duration deploy_limit = 60s;

// The key travels in base64, so that no character of it reaches the shell. Servers differ in how they decode it. What
// it makes is the account's alone from its creation.
constexpr auto deploy_script =
    R"sh(sh -c 'umask 077 && mkdir -p ~/.ssh && chmod 700 ~/.ssh && touch ~/.ssh/authorized_keys && )sh"
    R"sh(chmod 600 ~/.ssh/authorized_keys && K=$(printf "%s" "{}" | base64 -d 2>/dev/null || )sh"
    R"sh(printf "%s" "{}" | base64 -D 2>/dev/null || printf "%s" "{}" | openssl base64 -d -A) && [ -n "$K" ] && )sh"
    R"sh((grep -qxF "$K" ~/.ssh/authorized_keys || { [ -s ~/.ssh/authorized_keys ] && )sh"
    R"sh([ -n "$(tail -c 1 ~/.ssh/authorized_keys 2>/dev/null)" ] && printf "\n" >> ~/.ssh/authorized_keys; )sh"
    R"sh(printf "%s\n" "$K" >> ~/.ssh/authorized_keys; })')sh"sv;

Result<std::string_view> validate_public_key(std::string_view text) {
    const std::string_view line = trim(text);
    if (line.empty()) return fail("public key cannot be empty");
    if (line.find_first_of("\n\r\0"sv) != line.npos) return fail("public key must be a single line");
    if (!line.starts_with("ssh-ed25519 ") && !line.starts_with("ssh-rsa ") && !line.starts_with("ecdsa-sha2-")) {
        return fail("public key must start with 'ssh-ed25519 ', 'ssh-rsa ', or 'ecdsa-sha2-'");
    }
    TRY(with_context(PublicKey::parse(line), "invalid OpenSSH public key format"));
    return line;
}

}  // namespace

Result<std::string> build_deploy_command(std::string_view public_key) {
    return replace_all(deploy_script, "{}", base64_encode(TRY(validate_public_key(public_key))));
}

Task<void> run_deploy_command(ConnectionPtr connection, std::string command) {
    const ExecResult result = CO_TRY(co_await exec_command(std::move(connection), std::move(command), deploy_limit));
    if (result.exit_code == 0) co_return ok();
    co_return fail("failed deploying SSH public key (exit {}): {}", result.exit_code,
                   non_blank(result.err).value_or("unknown error"));
}

}  // namespace tessaron::ssh
