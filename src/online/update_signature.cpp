/*
 * Decides whether a downloaded program may be trusted. `VerifyUpdateStatement` reads the statement
 * in strict order: heading, then `version`, `sha256` and `signature` lines. It then checks the
 * Ed25519 signature over everything before the signature line, using the public key in a PEM file.
 * `CheckUpdateBytes` accepts only a version above the running one and bytes whose SHA-256 equals
 * the signed digest. `VerifyUpdate` runs both and returns the first failure.
 */
#include "online/update_signature.h"

#include "online/limits.h"
#include "support/file_utils.h"
#include "support/text_utils.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <utility>

namespace ws {

namespace {

using TKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Part of the signed bytes; parsing starts right after it.
const std::string StatementHeading = "weighstation-update 1\n";
const std::string PemBegin = "-----BEGIN PUBLIC KEY-----";
const std::string PemEnd = "-----END PUBLIC KEY-----";

TResult Refused(std::string reason) {
    return TResult::Failure(TErrorKind::UpdateSignature, std::move(reason));
}

// Exact length and lower-case digits only; upper-case is refused.
bool IsLowerHex(std::string_view text, std::size_t length) {
    return text.size() == length && text.find_first_not_of("0123456789abcdef") == text.npos;
}

// Each two digits make one byte, and an odd trailing digit is dropped; for example, `ab01` gives
// 0xAB 0x01. Callers pass checked 128-digit text, which gives 64 bytes.
std::string FromHex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return bytes;
}

// The text after "name=" on one line ending in "\n" at pos; pos moves past the line.
bool ReadLine(const std::string& text, std::size_t& pos, const std::string& name,
              std::string& value) {
    // The name must start exactly at `pos` and be followed by `=`; anything else, including a line
    // out of order, fails.
    if (text.compare(pos, name.size() + 1, name + "=") != 0) return false;
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size(); // the last line may come trimmed
    // The value excludes `name=` and the line end; for example, `version=42\n` gives `42`, with
    // `pos` past the `\n`.
    value = text.substr(pos + name.size() + 1, end - pos - name.size() - 1);
    // Without a final line end, `pos` lands on the text's end.
    pos = end == text.size() ? end : end + 1;
    return true;
}

// Only the PEM block itself: a file with other text around it (a note, a second key, a
// certificate) is not taken as the update key.
TKey ReadPublicKey(const std::string& keyFile) {
    TKey none(nullptr, EVP_PKEY_free);
    std::string text;
    // An unreadable or oversized file gives no key.
    if (!ReadFileText(keyFile, text) || text.size() > online_limits::MaxUpdateKeyFileBytes)
        return none;
    std::string block = Trim(text);
    // The trimmed text must open with BEGIN PUBLIC KEY, close with END PUBLIC KEY, and hold no
    // second BEGIN marker.
    if (!block.starts_with(PemBegin) || !block.ends_with(PemEnd) ||
        block.find("-----BEGIN", PemBegin.size()) != std::string::npos)
        return none;
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(block.data(), static_cast<int>(block.size())), BIO_free);
    // A failed buffer or parse gives a null key, which the caller refuses.
    return TKey(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr,
                EVP_PKEY_free);
}

bool SignatureVerifies(EVP_PKEY* key, const std::string& signature, std::string_view message) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
    // Ed25519 takes no digest, so the digest argument is null and the whole message is verified in
    // one call. Any OpenSSL failure gives false.
    return context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key) == 1 &&
           EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()),
                            message.size()) == 1;
}

} // namespace

TValueOr<TUpdateStatement> VerifyUpdateStatement(const std::string& statement,
                                                 const std::string& keyFile) {
    if (keyFile.empty())
        return Refused("<tl>No update key is set up (UPDATEKEY), so no update can be trusted</tl>");
    TKey key = ReadPublicKey(keyFile);
    // A readable key of any other type is refused as well.
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        return Refused("<tl>The update key is not an Ed25519 public key</tl>: " + keyFile);
    std::size_t pos = StatementHeading.size();
    std::string version, sha256, signature;
    if (!statement.starts_with(StatementHeading) || !ReadLine(statement, pos, "version", version) ||
        !ReadLine(statement, pos, "sha256", sha256))
        return Refused("<tl>The update statement is not valid</tl>");
    // The signed bytes end after the sha256 line's `\n`. For example, the 22-byte heading,
    // `version=42\n` (11) and the 72-byte sha256 line give 105.
    const std::size_t signedLength = pos;
    // `pos` must reach the end, so nothing may follow the signature line. Up to 18 digits keeps
    // `stoll` below overflow. Only the signature may use upper-case digits.
    if (!ReadLine(statement, pos, "signature", signature) || pos != statement.size() ||
        version.empty() || version.size() > 18 ||
        version.find_first_not_of("0123456789") != std::string::npos || !IsLowerHex(sha256, 64) ||
        !IsLowerHex(LowerCase(signature), 128))
        return Refused("<tl>The update statement is not valid</tl>");
    // The signature is lower-cased and decoded to its 64 bytes.
    if (!SignatureVerifies(key.get(), FromHex(LowerCase(signature)),
                           std::string_view(statement).substr(0, signedLength)))
        return Refused("<tl>The update's signature does not match the update key</tl>");
    return TUpdateStatement{std::stoll(version), sha256};
}

TResult CheckUpdateBytes(const TUpdateStatement& statement, const std::string& ownVersion,
                         std::string_view bytes) {
    const std::string own = Trim(ownVersion);
    // An empty, non-numeric or over-18-digit own version means no update is ever accepted.
    const bool ownIsNumber = !own.empty() && own.size() <= 18 &&
                             own.find_first_not_of("0123456789") == std::string::npos;
    // An old build stays signed for ever: only a newer one is installed.
    if (!ownIsNumber || statement.Version <= std::stoll(own))
        return Refused("<tl>The offered update is not newer than this program</tl>");
    // An empty digest result never matches the checked 64-digit text.
    if (Sha256Hex(bytes) != statement.Sha256)
        return Refused("<tl>The downloaded update is not the signed program</tl>");
    return TResult::Success();
}

TResult VerifyUpdate(const std::string& statement, const std::string& keyFile,
                     const std::string& ownVersion, std::string_view bytes) {
    auto verified = VerifyUpdateStatement(statement, keyFile);
    if (!verified) return verified.Failure();
    return CheckUpdateBytes(*verified, ownVersion, bytes);
}

std::string Sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return {};
    return HexText(std::string_view(reinterpret_cast<const char*>(digest), length));
}

std::string UpdateStatementPath(const std::string& programFile) {
    // For example, `prog` gives `prog.statement`.
    return programFile + ".statement";
}

} // namespace ws
