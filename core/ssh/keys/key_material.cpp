#include "ssh/keys/key_material.h"

#include <botan/data_src.h>
#include <botan/ecdsa.h>
#include <botan/ed25519.h>
#include <botan/pkcs8.h>
#include <botan/rsa.h>
#include <botan/system_rng.h>

#include "crypto/botan_bytes.h"

namespace tessaron::ssh {
namespace {

std::string_view view(const auto& bytes) {
    return {Botan::cast_uint8_ptr_to_char(bytes.data()), bytes.size()};
}

/// The number must not be negative. One more bit than it needs keeps the sign bit clear.
WireWriter& write_mpint(WireWriter& out, const Botan::BigInt& number) {
    return out.string(view(Botan::BigInt::encode_1363(number, number.bits() / 8 + 1)));
}

KeyMaterial encode(const Botan::Ed25519_PrivateKey& key) {
    WireWriter out;
    std::string public_blob(out.string("ssh-ed25519").string(view(key.get_public_key())).bytes());
    return {std::move(public_blob), KeyBytes(out.string(view(key.get_private_key())).bytes())};
}

KeyMaterial generate_ed25519(size_t) {
    return encode(Botan::Ed25519_PrivateKey(Botan::system_rng()));
}

KeyMaterial generate_ecdsa(size_t bits) {
    const Botan::ECDSA_PrivateKey key(Botan::system_rng(), Botan::EC_Group(fmt::format("secp{}r1", bits)));
    const std::string curve = fmt::format("nistp{}", bits);
    WireWriter out;
    out.string("ecdsa-sha2-" + curve)
        .string(curve)
        .string(view(key.public_point().encode(Botan::PointGFp::UNCOMPRESSED)));
    std::string public_blob(out.bytes());
    return {std::move(public_blob), KeyBytes(write_mpint(out, key.private_value()).bytes())};
}

KeyMaterial generate_rsa(size_t bits) {
    const Botan::RSA_PrivateKey key(Botan::system_rng(), bits);
    const auto fields = [](const auto&... numbers) {
        WireWriter out;
        out.string("ssh-rsa");
        (write_mpint(out, numbers), ...);
        return KeyBytes(out.bytes());
    };
    return {std::string(fields(key.get_e(), key.get_n())),
            fields(key.get_n(), key.get_e(), key.get_d(), key.get_c(), key.get_p(), key.get_q())};
}

struct Algorithm {
    std::array<std::string_view, 3> labels;
    std::string_view title;
    KeyMaterial (*generate)(size_t bits);
    size_t bits;
};

constexpr Algorithm algorithms[] = {
    {{"ed25519"}, "Ed25519", generate_ed25519, 256},
    {{"ecdsa", "ecdsa256", "ecdsa-p256"}, "ECDSA P-256", generate_ecdsa, 256},
    {{"ecdsa384", "ecdsa-p384"}, "ECDSA P-384", generate_ecdsa, 384},
    {{"rsa2048"}, "RSA-2048", generate_rsa, 2048},
    {{"rsa4096"}, "RSA-4096", generate_rsa, 4096},
};

}  // namespace

Result<KeyMaterial> generate_key_material(std::string_view label) {
    for (const Algorithm& algorithm : algorithms) {
        if (label.empty() || std::ranges::count(algorithm.labels, label) == 0) continue;
        try {
            return algorithm.generate(algorithm.bits);
        } catch (const Botan::Exception& error) {
            return fail("failed generating {} key: {}", algorithm.title, error.what());
        }
    }
    return fail("unsupported key algorithm '{}': expected ed25519, ecdsa-p256, ecdsa-p384, rsa2048, or rsa4096", label);
}

Result<KeyMaterial> ed25519_from_pkcs8(std::string_view text, std::string_view passphrase) try {
    Botan::DataSource_Memory source(unsigned_bytes(text), text.size());
    const auto key = text.contains("ENCRYPTED")
                         ? Botan::PKCS8::load_key(source, [&] { return std::string(passphrase); })
                         : Botan::PKCS8::load_key(source);
    if (const auto* ed25519 = dynamic_cast<const Botan::Ed25519_PrivateKey*>(key.get())) return encode(*ed25519);
    return fail("not an Ed25519 key");
} catch (const Botan::Exception& error) {
    return fail("{}", error.what());
}

}  // namespace tessaron::ssh
