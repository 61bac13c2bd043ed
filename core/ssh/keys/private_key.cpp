#include "ssh/keys/private_key.h"

#include "base/scope_exit.h"
#include "platform/file.h"
#include "platform/wipe.h"
#include "ssh/keys/key_material.h"

namespace tessaron::ssh {
namespace {

/// Without this, OpenSSL would ask on the terminal.
int refuse_to_ask(const char*, char*, size_t, int, int, void*) {
    return SSH_ERROR;
}

LibsshKey import(const KeyBytes& text, const KeyBytes& passphrase = {}) {
    ssh_key key = nullptr;
    ssh_pki_import_privkey_base64(text.c_str(), passphrase.empty() ? nullptr : passphrase.c_str(), refuse_to_ask,
                                  nullptr, &key);
    return LibsshKey(key);
}

/// libssh crashes on some of OpenSSH's ciphers, so it is only ever shown a decrypted key that we wrote out ourselves.
Result<LibsshKey> decode_openssh(const OpenSshKey& stored, std::string_view passphrase) {
    const OpenSshKey plain = TRY(stored.decrypted(passphrase));
    TRY(plain.comment());  // walks the fields
    if (LibsshKey key = import(plain.to_text())) return key;
    return fail("the key is damaged");
}

Result<LibsshKey> decode_pem(std::string_view text, std::string_view passphrase) {
    LibsshKey key = import(KeyBytes(text), KeyBytes(passphrase));
    if (!key && !text.contains("ENCRYPTED")) return fail("not a private key in OpenSSH or PEM format");
    if (!key)
        return passphrase.empty() ? fail("the key is encrypted and needs its passphrase") : fail("wrong passphrase");
    if (ssh_key_type(key.get()) != SSH_KEYTYPE_ED25519) return key;
    // libssh loads this kind, but cannot sign with it.
    const KeyMaterial material = TRY(ed25519_from_pkcs8(text, passphrase));
    return decode_openssh(TRY(OpenSshKey::create(material, "", "")), "");
}

}  // namespace

Result<LibsshKey> decode_private_key(std::string_view text, std::string_view passphrase) {
    if (!OpenSshKey::is_format_of(text)) return decode_pem(text, passphrase);
    return decode_openssh(TRY(OpenSshKey::parse(text)), passphrase);
}

Result<LibsshKey> load_private_key(const Path& file, std::string_view passphrase) {
    std::string text = TRY(platform::read_file(file, largest_key_file));
    const ScopeExit wipe([&] { platform::wipe(text); });
    return decode_private_key(text, passphrase);
}

}  // namespace tessaron::ssh
