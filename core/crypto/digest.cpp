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

bool constant_time_equals(std::string_view left, std::string_view right) {
    return left.size() == right.size() &&
           Botan::constant_time_compare(unsigned_bytes(left), unsigned_bytes(right), left.size());
}

}  // namespace tessaron
