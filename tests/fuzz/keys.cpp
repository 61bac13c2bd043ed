// Key files. The bytes are tried as they are and inside each armour, since a mutation seldom survives base64.
// No passphrase is given: deriving a key is slow on purpose.

#include "base/base64.h"
#include "fuzz/target.h"
#include "ssh/keys/openssh_key.h"
#include "ssh/keys/private_key.h"

/// libssh loses a few bytes when it gives up on a damaged key.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libssh.so";
}

namespace tessaron {
namespace {

std::string armoured(std::string_view label, std::string_view base64) {
    std::string text = fmt::format("-----BEGIN {}-----\n", label);
    for (size_t at = 0; at < base64.size(); at += 64) text += fmt::format("{}\n", base64.substr(at, 64));
    return text + fmt::format("-----END {}-----\n", label);
}

void read_private(std::string_view text) {
    if (const auto key = ssh::decode_private_key(text, "")) std::ignore = ssh::PublicKey::of(key->get());
    if (const auto stored = ssh::OpenSshKey::parse(text)) std::ignore = stored->public_key();
}

void read_public(std::string_view line) {
    if (const auto key = ssh::PublicKey::parse(line)) require(key->fingerprint().starts_with("SHA256:"));
    std::ignore = ssh::parse_certificate(line);
}

}  // namespace

void fuzz(std::string_view input) {
    read_private(input);
    read_public(input);

    const std::string base64 = base64_encode(input);
    for (const auto label : {"OPENSSH PRIVATE KEY", "PRIVATE KEY", "RSA PRIVATE KEY", "EC PRIVATE KEY"}) {
        read_private(armoured(label, base64));
    }
    if (const auto algorithm = ssh::WireReader(input).string()) read_public(fmt::format("{} {}", *algorithm, base64));
}

}  // namespace tessaron
