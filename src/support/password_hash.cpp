/*
 * Stores and checks passwords as PBKDF2-HMAC-SHA256 hashes kept as text in the form
 * "scheme$rounds$salthex$hashhex". HashPassword draws a random salt, derives a hash with the
 * rounds and length from support_limits, and formats the text. Parse splits such a text and checks
 * its bounds. VerifyPassword derives again with the stored salt, rounds and hash length and
 * compares the results, so IsPasswordHash and VerifyPassword accept the same texts.
 */
#include "support/password_hash.h"

#include "support/limits.h"
#include "support/text_utils.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <optional>
#include <vector>

namespace ws {
namespace {

const std::string Scheme = "pbkdf2-sha256";

using TBytes = std::vector<unsigned char>;

std::string Hex(const TBytes& bytes) {
    return HexText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Each byte takes two hex digits in either case, so "0aFF" gives {0x0A, 0xFF}; empty text,
// odd-length text or any pair with a non-hex character is rejected rather than partly decoded.
std::optional<TBytes> FromHex(const std::string& text) {
    if (text.empty() || text.size() % 2) return std::nullopt;
    TBytes bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        auto [end, error] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        if (error != std::errc() || end != text.data() + i + 2) return std::nullopt;
        bytes.push_back(static_cast<unsigned char>(value));
    }
    return bytes;
}

// The output size follows length, so a stored hash of any accepted size can be matched; a failed
// OpenSSL call gives nullopt rather than a zeroed buffer.
std::optional<TBytes> Derive(const std::string& password, const TBytes& salt, int rounds,
                             std::size_t length) {
    TBytes hash(length);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), rounds, EVP_sha256(),
                          static_cast<int>(length), hash.data()) != 1)
        return std::nullopt;
    return hash;
}

struct TStoredHash {
    int Rounds = 0;
    TBytes Salt;
    TBytes Hash;
};

// Splitting on every '$' gives a text with an extra '$' five or more parts, and it is rejected;
// "pbkdf2-sha256$1000$ab$cd" gives rounds 1000, salt {0xAB} and hash {0xCD}.
std::optional<TStoredHash> Parse(const std::string& stored) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = stored.find('$', start)) != std::string::npos; start = at + 1)
        parts.push_back(stored.substr(start, at - start));
    parts.push_back(stored.substr(start));
    if (parts.size() != 4 || parts[0] != Scheme) return std::nullopt;
    TStoredHash hash;
    auto [end, error] =
        std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), hash.Rounds);
    // The whole field must be a number, and the cap stops a stored text from demanding an
    // unbounded derivation on every verify.
    if (error != std::errc() || end != parts[1].data() + parts[1].size() || hash.Rounds < 1 ||
        hash.Rounds > support_limits::PasswordHashMaxRounds)
        return std::nullopt;
    auto salt = FromHex(parts[2]);
    auto value = FromHex(parts[3]);
    // The hash length is capped at 64 bytes because it sets how much Derive produces; the salt's
    // length is not checked here.
    if (!salt || !value || value->size() > 64) return std::nullopt;
    hash.Salt = std::move(*salt);
    hash.Hash = std::move(*value);
    return hash;
}

} // namespace

std::string HashPassword(const std::string& password) {
    TBytes salt(support_limits::PasswordSaltBytes);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return {};
    auto hash = Derive(password, salt, support_limits::PasswordHashRounds,
                       support_limits::PasswordHashBytes);
    if (!hash) return {};
    return Scheme + "$" + std::to_string(support_limits::PasswordHashRounds) + "$" + Hex(salt) +
           "$" + Hex(*hash);
}

bool IsPasswordHash(const std::string& stored) {
    return Parse(stored).has_value();
}

bool VerifyPassword(const std::string& password, const std::string& stored) {
    auto expected = Parse(stored);
    if (!expected) return false;
    // Deriving with the stored hash's length makes both buffers the same size, which the
    // comparison over hash->size() relies on.
    auto hash = Derive(password, expected->Salt, expected->Rounds, expected->Hash.size());
    return hash && CRYPTO_memcmp(hash->data(), expected->Hash.data(), hash->size()) == 0;
}

} // namespace ws
