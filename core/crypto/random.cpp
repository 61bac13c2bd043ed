/*
 * Fills strings from the operating system's generator, as raw bytes or as hexadecimal text.
 */
#include "crypto/random.h"

#include <botan/system_rng.h>

#include "base/base64.h"
#include "crypto/botan_bytes.h"

namespace tessaron {

std::string random_bytes(size_t count) {
    std::string bytes(count, '\0');
    Botan::system_rng().randomize(writable_bytes(bytes), count);
    return bytes;
}

std::string random_hex_token() {
    return hex_encode(random_bytes(32));
}

}  // namespace tessaron
