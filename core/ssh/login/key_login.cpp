/*
 * Logs in with a private key that was pasted, named by path or found under a default name. Each
 * way first loads the key, together with a certificate lying beside its file, and then makes the
 * same two-step offer: the certified key, then the plain one. Reading and decoding run as blocking
 * work away from the coroutine, and only the offers touch the session. What differs is how a
 * failed load counts: an error for a key the user chose, a skip for a default one.
 */
#include "ssh/login/key_login.h"

#include "base/async.h"
#include "base/log.h"
#include "base/text.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "ssh/keys/key_paths.h"
#include "ssh/keys/private_key.h"
#include "ssh/keys/public_key.h"
#include "ssh/log_target.h"

namespace tessaron::ssh {
namespace {

struct Identity {
    LibsshKey key;
    LibsshKey certified;  ///< The same key with its certificate, where it has one.
};

// The certificate goes into a duplicate, so the plain key stays without one and can still be
// offered if the server rejects the certificate.
Result<LibsshKey> certify(const LibsshKey& key, const Path& file) {
    const LibsshKey certificate = TRY(parse_certificate(TRY(platform::read_file(file, largest_key_file))));
    LibsshKey certified(ssh_key_dup(key.get()));
    if (ssh_pki_copy_cert_to_privkey(certificate.get(), certified.get()) != SSH_OK)
        return fail("it does not fit the key");
    return certified;
}

// The first candidate that fits wins. One that is unreadable or does not fit is logged and passed
// over, so a bad certificate does not stop a login that the key alone could make. Null when none
// is left.
LibsshKey find_companion_certificate(const LibsshKey& key, const Path& key_file) {
    for (const Path& file : certificate_candidates(key_file)) {
        if (!platform::is_file(file)) continue;
        Result<LibsshKey> certified = certify(key, file);
        if (certified) {
            log_info(log_target, "Loaded companion OpenSSH user certificate {}", file);
            return *std::move(certified);
        }
        log_warn(log_target, "Ignoring unreadable OpenSSH certificate {}: {}", file, certified.error());
    }
    return nullptr;
}

Task<Identity> load_identity(Path file, Secret passphrase) {
    // The lambda holds its own copies of path and passphrase, so it does not depend on the
    // caller's variables.
    return abandonable_blocking([file, passphrase]() -> Result<Identity> {
        Identity identity{TRY(load_private_key(file, passphrase.text()))};
        identity.certified = find_companion_certificate(identity.key, file);
        return identity;
    });
}

// The key is held by reference, so the caller must keep it alive until the task is done.
Task<AuthOutcome> offer(const Login& login, const LibsshKey& key) {
    return login.attempt(
        [&](ssh_session session) { return ssh_userauth_publickey(session, login.username(), key.get()); });
}

Task<AuthOutcome> certificate_auth(const Login& login, const Identity& identity) {
    if (identity.certified) {
        const Result<AuthOutcome> outcome = co_await offer(login, identity.certified);
        // An error with the certificate is treated like a rejection, because the plain key may
        // still be accepted. Any other outcome ends the attempt here.
        if (!outcome) {
            log_warn(log_target, "OpenSSH certificate auth error ({}); falling back to plain public key",
                     outcome.error());
        } else if (*outcome == AuthOutcome::rejected) {
            log_info(log_target, "OpenSSH certificate rejected by server; falling back to plain public key");
        } else {
            co_return outcome;
        }
    }
    co_return co_await offer(login, identity.key);
}

}  // namespace

// The host must have a pasted key: the optional is read without a check.
Task<AuthOutcome> pasted_key_auth(const Login& login) {
    // A key read from its file before the connection, as an agent's is, keeps the certificate that lies beside that
    // file; a certificate is public, and only one that fits the key is offered.
    const auto decode = [text = *login.host.private_key_pem, passphrase = Secret(text_of(login.host.passphrase)),
                         file = non_blank(login.host.private_key_path)]() -> Result<Identity> {
        Identity identity{
            TRY(with_context(decode_private_key(text.text(), passphrase.text()), "failed decoding private key PEM"))};
        // Without a path there is nowhere to look, and the key is offered plain.
        if (file) identity.certified = find_companion_certificate(identity.key, expand_key_path(*file));
        return identity;
    };
    const Identity identity = CO_TRY(co_await abandonable_blocking(decode));
    co_return co_await certificate_auth(login, identity);
}

Task<AuthOutcome> key_file_auth(const Login& login, std::string path) {
    const Path file = expand_key_path(path);
    const Identity identity = CO_TRY(with_context(co_await load_identity(file, Secret(text_of(login.host.passphrase))),
                                                  "failed loading private key file {}", file));
    co_return co_await certificate_auth(login, identity);
}

Task<AuthOutcome> default_identity_auth(const Login& login, std::string_view passphrase) {
    const std::optional<Path> folder = ssh_dir();
    // Having no such folder is no error, just nothing to offer.
    if (!folder) co_return AuthOutcome::rejected;
    for (const char* name : {"id_ed25519", "id_rsa", "id_ecdsa"}) {
        const Result<Identity> identity = co_await load_identity(*folder / name, Secret(passphrase));
        // A missing file and a key that the passphrase does not open both end up here, and the
        // next name is tried.
        if (!identity) continue;
        // An error counts as a rejection so that one bad key does not hide the next. The check of
        // the transport below then tells a lost connection from a refusal, since further offers
        // would be pointless.
        const AuthOutcome outcome = (co_await certificate_auth(login, *identity)).value_or(AuthOutcome::rejected);
        if (outcome != AuthOutcome::rejected) co_return outcome;
        if (login.transport.has_ended()) co_return fail(login.transport.end_reason());
    }
    co_return AuthOutcome::rejected;
}

}  // namespace tessaron::ssh
