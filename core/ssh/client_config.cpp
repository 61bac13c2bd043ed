#include "ssh/client_config.h"

namespace tessaron::ssh {
namespace {

struct Preference {
    std::initializer_list<ssh_options_e> options;
    std::string_view always;
    std::string_view legacy;
};

const Preference preferences[] = {
    {{SSH_OPTIONS_KEY_EXCHANGE},
     "curve25519-sha256,curve25519-sha256@libssh.org,diffie-hellman-group-exchange-sha256,"
     "diffie-hellman-group18-sha512,diffie-hellman-group16-sha512,diffie-hellman-group14-sha256",
     ",diffie-hellman-group14-sha1,diffie-hellman-group-exchange-sha1,diffie-hellman-group1-sha1"},
    {{SSH_OPTIONS_CIPHERS_C_S, SSH_OPTIONS_CIPHERS_S_C},
     "chacha20-poly1305@openssh.com,aes256-gcm@openssh.com,aes256-ctr,aes192-ctr,aes128-ctr",
     ",aes256-cbc,aes192-cbc,aes128-cbc"},
    {{SSH_OPTIONS_HMAC_C_S, SSH_OPTIONS_HMAC_S_C},
     "hmac-sha2-512-etm@openssh.com,hmac-sha2-256-etm@openssh.com,hmac-sha2-512,hmac-sha2-256",
     ",hmac-sha1-etm@openssh.com,hmac-sha1"},
    {{SSH_OPTIONS_COMPRESSION_C_S, SSH_OPTIONS_COMPRESSION_S_C}, "none,zlib,zlib@openssh.com"},
    {{SSH_OPTIONS_HOSTKEYS},
     "ssh-ed25519,ecdsa-sha2-nistp256,ecdsa-sha2-nistp384,ecdsa-sha2-nistp521,rsa-sha2-512,rsa-sha2-256",
     ",ssh-rsa"},
    // Our own keys. An RSA key signs with SHA-1 only for a server that announces nothing better.
    {{SSH_OPTIONS_PUBLICKEY_ACCEPTED_TYPES},
     "ssh-ed25519,ecdsa-sha2-nistp256,ecdsa-sha2-nistp384,ecdsa-sha2-nistp521,rsa-sha2-512,rsa-sha2-256,ssh-rsa,"
     "sk-ssh-ed25519@openssh.com,sk-ecdsa-sha2-nistp256@openssh.com,ssh-ed25519-cert-v01@openssh.com,"
     "ecdsa-sha2-nistp256-cert-v01@openssh.com,ecdsa-sha2-nistp384-cert-v01@openssh.com,"
     "ecdsa-sha2-nistp521-cert-v01@openssh.com,rsa-sha2-512-cert-v01@openssh.com,rsa-sha2-256-cert-v01@openssh.com,"
     "ssh-rsa-cert-v01@openssh.com"},
};

constexpr uint64_t rekey_bytes = 1 << 30;
constexpr uint32_t rekey_seconds = 3600;
constexpr bool read_openssh_config = false;

/// libssh wants these, but we dial, check host keys and name the user at login ourselves.
constexpr std::pair<ssh_options_e, const char*> unused[] = {
    {SSH_OPTIONS_HOST, "host"},
    {SSH_OPTIONS_USER, "user"},
    {SSH_OPTIONS_KNOWNHOSTS, "/dev/null"},
    {SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null"},
    {SSH_OPTIONS_SSH_DIR, "/dev/null"},
};

}  // namespace

Result<void> configure_session(Transport& transport, bool legacy) {
    const auto set = [&](ssh_options_e option, const void* value) -> Result<void> {
        const int outcome =
            TRY(transport.call([&](ssh_session session) { return ssh_options_set(session, option, value); }));
        return outcome == SSH_OK ? ok() : fail(transport.last_error());
    };
    TRY(set(SSH_OPTIONS_PROCESS_CONFIG, &read_openssh_config));
    TRY(set(SSH_OPTIONS_REKEY_DATA, &rekey_bytes));
    TRY(set(SSH_OPTIONS_REKEY_TIME, &rekey_seconds));
    for (const auto& [option, value] : unused) TRY(set(option, value));
    for (const Preference& preference : preferences) {
        const std::string names = fmt::format("{}{}", preference.always, legacy ? preference.legacy : "");
        for (const ssh_options_e option : preference.options) TRY(set(option, names.c_str()));
    }
    return ok();
}

}  // namespace tessaron::ssh
