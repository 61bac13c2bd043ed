#include "ssh/keys/public_key.h"

#include "base/base64.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "base/utf8.h"
#include "crypto/digest.h"
#include "ssh/keys/wire.h"

namespace tessaron::ssh {
namespace {

Result<LibsshKey> import_line(std::string_view line) {
    const auto words = split_words(line);
    if (words.size() < 2) return fail("expected an algorithm and a key");
    const std::string algorithm(words[0]);
    const std::string blob = TRY(base64_decode(words[1]));
    if (TRY(WireReader(blob).string()) != algorithm) return fail("the key is not of the algorithm named");
    ssh_key key = nullptr;
    const auto type = ssh_key_type_from_name(algorithm.c_str());
    if (ssh_pki_import_pubkey_base64(std::string(words[1]).c_str(), type, &key) != SSH_OK) {
        return fail("the key is damaged or of an unknown kind");
    }
    return LibsshKey(key);
}

}  // namespace

Result<PublicKey> PublicKey::from_blob(std::string_view blob) {
    PublicKey key;
    key.algorithm_ = utf8_lossy(TRY(WireReader(blob).string()));
    key.blob_ = blob;
    return key;
}

Result<PublicKey> PublicKey::parse(std::string_view line) {
    TRY(import_line(line));
    return from_blob(TRY(base64_decode(split_words(line)[1])));
}

Result<PublicKey> PublicKey::of(ssh_key key) {
    char* text = nullptr;
    if (ssh_pki_export_pubkey_base64(key, &text) != SSH_OK) return fail("failed encoding a public key");
    const ScopeExit release([&] { ssh_string_free_char(text); });
    return from_blob(TRY(base64_decode(text)));
}

std::string PublicKey::fingerprint() const {
    return fmt::format("SHA256:{}", trim_end(base64_encode(sha256(blob_)), "="));
}

std::string PublicKey::line(std::string_view comment) const {
    return fmt::format("{} {}{}{}", algorithm_, base64_encode(blob_), comment.empty() ? "" : " ", comment);
}

Result<LibsshKey> parse_certificate(std::string_view line) {
    LibsshKey key = TRY(import_line(line));
    if (!split_words(line).front().ends_with("-cert-v01@openssh.com")) return fail("not a certificate");
    return key;
}

}  // namespace tessaron::ssh
