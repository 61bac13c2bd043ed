#include "ssh/keys/openssh_key.h"

#include <botan/base64.h>
#include <botan/exceptn.h>

#include "base/text.h"
#include "base/utf8.h"
#include "crypto/botan_bytes.h"
#include "crypto/random.h"
#include "platform/wipe.h"

namespace tessaron::ssh {
namespace {

using namespace std::string_view_literals;

constexpr auto first_line = "-----BEGIN OPENSSH PRIVATE KEY-----"sv;
constexpr auto last_line = "-----END OPENSSH PRIVATE KEY-----"sv;
constexpr auto magic = "openssh-key-v1\0"sv;
constexpr size_t line_length = 70;
constexpr size_t check_size = 4;

Result<KeyBytes> remove_armor(std::string_view text) try {
    const auto opened = split_once(text, first_line);
    const auto closed = opened ? split_once(opened->second, last_line) : std::nullopt;
    if (!closed) return fail("the key is incomplete");
    const auto bytes = Botan::base64_decode(closed->first.data(), closed->first.size());
    return KeyBytes(bytes.begin(), bytes.end());
} catch (const Botan::Exception&) {  // its text would quote the key
    return fail("the key is not valid base64");
}

KeyBytes add_armor(std::string_view bytes) {
    std::string encoded = Botan::base64_encode(unsigned_bytes(bytes), bytes.size());
    KeyBytes text(first_line);
    for (size_t start = 0; start < encoded.size(); start += line_length) {
        text.append("\n").append(std::string_view(encoded).substr(start, line_length));
    }
    platform::wipe(encoded);
    return text.append("\n").append(last_line).append("\n");
}

Result<size_t> private_field_count(std::string_view algorithm) {
    if (algorithm == "ssh-ed25519") return 2;
    if (algorithm == "ssh-rsa") return 6;
    if (algorithm == "ssh-dss") return 5;
    if (algorithm.starts_with("ecdsa-sha2-")) return 3;
    return fail("unsupported key algorithm");
}

}  // namespace

bool OpenSshKey::is_format_of(std::string_view text) {
    return text.contains(first_line);
}

Result<OpenSshKey> OpenSshKey::parse(std::string_view text) {
    const KeyBytes bytes = TRY(remove_armor(text));
    WireReader in(bytes);
    if (in.raw(magic.size()) != magic) return fail("not an OpenSSH private key");
    OpenSshKey key;
    key.protection_.cipher = TRY(in.string());
    key.protection_.kdf = TRY(in.string());
    key.protection_.kdf_options = TRY(in.string());
    if (TRY(in.number()) != 1) return fail("the file does not hold exactly one key");
    key.public_blob_ = TRY(in.string());
    key.section_ = TRY(in.string());
    key.tag_ = in.rest();
    return key;
}

Result<OpenSshKey> OpenSshKey::create(const KeyMaterial& material, std::string_view comment,
                                      std::string_view passphrase) {
    OpenSshKey key;
    key.public_blob_ = material.public_blob;
    if (!passphrase.empty()) key.protection_ = KeyProtection::standard();

    const std::string check = random_bytes(check_size);
    WireWriter section;
    section.raw(check).raw(check).raw(material.private_fields).string(comment);
    const size_t block_size = key.is_encrypted() ? 16 : 8;
    for (uint8_t padding = 1; section.bytes().size() % block_size != 0; ++padding) section.byte(padding);
    key.section_ = TRY(encrypt_key_section(key.protection_, passphrase, section.bytes()));
    return key;
}

Result<std::string> OpenSshKey::comment() const {
    if (is_encrypted()) return fail("the key is encrypted");
    WireReader in(section_);
    TRY(in.raw(2 * check_size));
    for (size_t left = TRY(private_field_count(TRY(in.string()))); left > 0; --left) TRY(in.string());
    return utf8_lossy(TRY(in.string()));
}

Result<OpenSshKey> OpenSshKey::decrypted(std::string_view passphrase) const {
    OpenSshKey key;
    key.public_blob_ = public_blob_;
    key.section_ = TRY(decrypt_key_section(protection_, passphrase, section_ + tag_));
    key.section_.resize(section_.size());
    WireReader in(key.section_);
    const uint32_t check = TRY(in.number());
    if (in.number() != check) return is_encrypted() ? fail("wrong passphrase") : fail("the key is damaged");
    return key;
}

KeyBytes OpenSshKey::to_text() const {
    WireWriter out;
    out.raw(magic).string(protection_.cipher).string(protection_.kdf).string(protection_.kdf_options);
    out.number(1).string(public_blob_).string(section_).raw(tag_);
    return add_armor(out.bytes());
}

}  // namespace tessaron::ssh
