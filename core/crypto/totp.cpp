/*
 * Computes time-based one-time codes. The secret is first located in the text, then decoded from
 * base32 into a wiped buffer, and finally used as the HMAC key over the number of the current time
 * step.
 */
#include "crypto/totp.h"

#include <botan/loadstor.h>
#include <botan/mac.h>

#include "base/text.h"
#include "base/utf8.h"
#include "crypto/secret.h"

namespace tessaron {
namespace {

using Key = Botan::secure_vector<uint8_t>;

constexpr uint64_t step_seconds = 30;

std::string_view locate_secret(std::string_view text) {
    constexpr std::string_view parameter = "secret=";
    // The lower-case copy holds the secret too, so it is wrapped to be wiped. Lowering ASCII keeps
    // the length, so the position also fits the original text.
    const size_t found = Secret(ascii_lower(text)).text().find(parameter);
    if (found == std::string::npos) return text;
    text.remove_prefix(found + parameter.size());
    return text.substr(0, text.find('&'));
}

std::optional<uint32_t> base32_value(char32_t code) {
    if (code >= 'A' && code <= 'Z') return code - 'A';
    if (code >= 'a' && code <= 'z') return code - 'a';
    if (code >= '2' && code <= '7') return code - '2' + 26;
    return std::nullopt;
}

/// As lenient as set-up pages make necessary: any case, any grouping, padding or none.
Result<Key> decode_base32(std::string_view text) {
    Key key;
    uint32_t bits = 0;
    int pending = 0;
    // The step uses the size of the character just decoded, so `continue` moves on correctly as
    // well.
    for (DecodedChar next{}; !text.empty(); text.remove_prefix(next.size)) {
        next = decode_char(text);
        if (is_white_space(next.code) || next.code == '-' || next.code == '=') continue;
        const auto value = base32_value(next.code);
        if (!value) return fail("invalid Base32 character '{}' in TOTP secret", text.substr(0, next.size));
        // For "GE" the values 6 and 4 give 0011000100: the top eight bits become the byte 0x31,
        // and two stay pending. Older bits may fall off the top, since they are already stored.
        bits = (bits << 5) | *value;
        pending += 5;
        if (pending >= 8) {
            pending -= 8;
            key.push_back(static_cast<uint8_t>(bits >> pending));
        }
    }
    if (key.empty()) return fail("TOTP secret decoded to empty bytes");
    return key;
}

}  // namespace

Result<std::string> totp_code(std::string_view secret, uint64_t unix_seconds) {
    const Key key = TRY(decode_base32(locate_secret(secret)));
    const auto hmac = Botan::MessageAuthenticationCode::create_or_throw("HMAC(SHA-1)");
    if (!hmac->valid_keylength(key.size())) return fail("TOTP secret is too long");
    hmac->set_key(key);
    // The counter goes in as eight big-endian bytes; second 59 gives step 1.
    hmac->update_be(unix_seconds / step_seconds);
    const auto digest = hmac->final();
    // The last byte's low four bits pick an offset from 0 to 15, so the four bytes read end within
    // the 20-byte digest.
    const uint32_t number = Botan::load_be<uint32_t>(&digest[digest.back() & 0x0F], 0) & 0x7FFF'FFFF;
    return fmt::format("{:06}", number % 1'000'000);
}

}  // namespace tessaron
