/*
 * Writes bytes as upper-case hex and makes random tokens from OpenSSL's generator, giving empty
 * text when the generator fails.
 */
#include "support/random_hex.h"

#include <openssl/rand.h>

#include <vector>

namespace ws {

std::string HexText(const unsigned char* bytes, std::size_t size) {
    static const char* const digits = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(2 * size);
    for (std::size_t i = 0; i < size; ++i) {
        // The high nibble comes first, so 0xA7 becomes "A7".
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

std::string RandomHex(std::size_t bytes) {
    std::vector<unsigned char> random(bytes);
    if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1) return {};
    return HexText(random.data(), random.size());
}

} // namespace ws
