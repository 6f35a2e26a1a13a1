#include "online/update_signature.h"

#include "online/limits.h"
#include "support/file_utils.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <utility>

namespace ws {

namespace {

TResult Refused(std::string reason) {
    return TResult::Failure("UpdateSignature", std::move(reason));
}

} // namespace

TResult VerifyUpdateSignature(const std::string& file, const std::string& signature,
                              const std::string& keyFile) {
    if (keyFile.empty())
        return Refused("<tl>No update key is set up (UPDATEKEY), so no update can be trusted</tl>");
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(keyFile.c_str(), "r"), BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        return Refused("<tl>The update key is not an Ed25519 public key</tl>: " + keyFile);
    if (signature.size() != online_limits::SignatureBytes)
        return Refused("<tl>The update signature is not valid</tl>");
    std::string content;
    if (!ReadFileText(file, content)) return Refused("<tl>Cannot read the downloaded update</tl>");
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
    bool ok =
        context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
        EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                         signature.size(), reinterpret_cast<const unsigned char*>(content.data()),
                         content.size()) == 1;
    if (!ok) return Refused("<tl>The update's signature does not match the update key</tl>");
    return TResult::Success();
}

} // namespace ws
