/*
 * Computes SHA-256 at once or piece by piece, and compares byte strings without revealing where
 * they differ. The incremental class keeps its Botan object behind a pointer, so the header needs
 * no Botan types.
 */
#include "crypto/digest.h"

#include <botan/hash.h>
#include <botan/mem_ops.h>

#include "crypto/botan_bytes.h"

namespace tessaron {

std::string sha256(std::string_view bytes) {
    const auto hash = Botan::HashFunction::create_or_throw("SHA-256");
    std::string digest(hash->output_length(), '\0');
    hash->update(unsigned_bytes(bytes), bytes.size());
    hash->final(writable_bytes(digest));
    return digest;
}

struct Sha256::State {
    std::unique_ptr<Botan::HashFunction> hash = Botan::HashFunction::create_or_throw("SHA-256");
};

Sha256::Sha256() : state_(std::make_unique<State>()) {}
Sha256::Sha256(Sha256&&) noexcept = default;
// Defined here because the pointer can only delete `State` where that type is complete.
Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
    state_->hash->update(unsigned_bytes(bytes), bytes.size());
}

std::string Sha256::finish() {
    std::string digest(state_->hash->output_length(), '\0');
    state_->hash->final(writable_bytes(digest));
    return digest;
}

bool constant_time_equals(std::string_view left, std::string_view right) {
    // The sizes must match first, as the comparison reads `left.size()` bytes from both sides.
    return left.size() == right.size() &&
           Botan::constant_time_compare(unsigned_bytes(left), unsigned_bytes(right), left.size());
}

}  // namespace tessaron
