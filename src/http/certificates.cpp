/*
 * Makes P-256 keys and X.509 certificates and returns them as PEM text. The authority path builds
 * a certificate, names it its own issuer, adds CA extensions and signs it with its own key. The
 * server path reads the authority's PEM pair and checks that it matches. It then builds a
 * certificate for the given names, adds end-entity extensions and the names as subject alternative
 * names, and signs it with the authority's key. Every failing step becomes a certificate error
 * with a plain message.
 */
#include "http/certificates.h"

#include "http/limits.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <memory>

namespace ws::http {
namespace {

using TKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using TCert = std::unique_ptr<X509, decltype(&X509_free)>;
using TBio = std::unique_ptr<BIO, decltype(&BIO_free)>;

TKey NewKey() {
    // Null when key generation fails; callers test the key before making a certificate with it.
    return TKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free);
}

// The issuer is passed so extensions such as the authority key identifier can be taken from it.
// For the self-signed authority, cert plays both roles. Index -1 appends the extension.
bool AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (!extension) return false;
    bool added = X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// A random positive serial number, so two certificates of one authority never share one.
bool SetRandomSerial(X509* cert) {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return false;
    // ASN.1 integers are signed, so the top bit of the first big-endian byte is cleared to keep
    // the serial positive: 0xC3 becomes 0x43.
    bytes[0] &= 0x7F;
    std::unique_ptr<BIGNUM, decltype(&BN_free)> number(BN_bin2bn(bytes, sizeof bytes, nullptr),
                                                       BN_free);
    return number && BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(cert)) != nullptr;
}

TCert NewCertificate(EVP_PKEY* key, const std::string& commonName, const TCertificateTimes& times) {
    TCert cert(X509_new(), X509_free);
    // The value 2 means X.509 version 3, the version that may carry extensions.
    if (!cert || X509_set_version(cert.get(), 2) != 1 || !SetRandomSerial(cert.get()))
        return TCert(nullptr, X509_free);
    // Hours become seconds for the time adjustment: a Backdate of 24 h moves notBefore 86400 s
    // before now.
    const long backdate = static_cast<long>(std::chrono::seconds(times.Backdate).count());
    const long validity = static_cast<long>(std::chrono::seconds(times.Validity).count());
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -backdate);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), validity);
    X509_set_pubkey(cert.get(), key);
    // Length -1 takes the C string's own length.
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    // Still unsigned and without issuer or extensions; the callers add those and sign.
    return cert;
}

std::string CertificatePem(X509* cert) {
    TBio out(BIO_new(BIO_s_mem()), BIO_free);
    if (!out || PEM_write_bio_X509(out.get(), cert) != 1) return {};
    char* data = nullptr;
    // The data belongs to the BIO, so it is copied into the string before the BIO is freed on
    // return.
    long length = BIO_get_mem_data(out.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

std::string KeyPem(EVP_PKEY* key) {
    TBio out(BIO_new(BIO_s_mem()), BIO_free);
    if (!out ||
        PEM_write_bio_PrivateKey(out.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    char* data = nullptr;
    long length = BIO_get_mem_data(out.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

TCert ReadCertificate(const std::string& pem) {
    // A read-only BIO over pem's bytes. Only the first certificate in the text is read.
    TBio in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
    return TCert(in ? PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr) : nullptr, X509_free);
}

TKey ReadKey(const std::string& pem) {
    TBio in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
    return TKey(in ? PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr) : nullptr,
                EVP_PKEY_free);
}

// Only dotted IPv4 text counts as an address; anything else is listed as a DNS name.
bool IsIPv4(const std::string& name) {
    in_addr address{};
    return ::inet_pton(AF_INET, name.c_str(), &address) == 1;
}

std::string SubjectAltNames(const std::vector<std::string>& names) {
    std::string list;
    for (const auto& name : names) {
        // A name with a separator of the extension's syntax would add names of its own.
        if (name.empty() || name.find_first_of(",:\r\n") != std::string::npos) continue;
        list += (list.empty() ? "" : ",") + std::string(IsIPv4(name) ? "IP:" : "DNS:") + name;
    }
    return list;
}

TResult CertificateFailure(std::string message) {
    return TResult::Failure(TErrorKind::Certificate, std::move(message));
}

// An empty PEM text means writing failed, so it is reported as a failure rather than returned.
TValueOr<TPemPair> Finished(X509* cert, EVP_PKEY* key) {
    TPemPair pair{CertificatePem(cert), KeyPem(key)};
    if (pair.Certificate.empty() || pair.Key.empty())
        return CertificateFailure("the certificate cannot be written");
    return pair;
}

} // namespace

TValueOr<TPemPair> NewCertificateAuthority(const std::string& commonName,
                                           const TCertificateTimes& times) {
    // Checked before any key is made, so an over-long lifetime costs nothing.
    if (times.Backdate + times.Validity > http_limits::MaxAuthorityLifetime)
        return CertificateFailure("a certificate authority may live five years at most");
    TKey key = NewKey();
    // A failed key yields a null certificate, so both failures share one message.
    TCert cert = key ? NewCertificate(key.get(), commonName, times) : TCert(nullptr, X509_free);
    if (!cert) return CertificateFailure("no key or certificate could be made");
    // Self-signed: the issuer is the certificate's own subject.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
    // Path length 0 lets it sign end certificates but no further authorities. The hash subject key
    // identifier is what issued certificates' "keyid:always" authority identifier refers to.
    if (!AddExtension(cert.get(), cert.get(), NID_basic_constraints,
                      "critical,CA:TRUE,pathlen:0") ||
        !AddExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !AddExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash") ||
        X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
        return CertificateFailure("the authority's certificate cannot be signed");
    return Finished(cert.get(), key.get());
}

TValueOr<TPemPair> IssueServerCertificate(const TPemPair& authority,
                                          const std::vector<std::string>& names,
                                          const TCertificateTimes& times) {
    TCert issuer = ReadCertificate(authority.Certificate);
    TKey issuerKey = ReadKey(authority.Key);
    // The private key must match the public key in the authority's certificate, or a signature
    // would not verify against it.
    if (!issuer || !issuerKey || X509_check_private_key(issuer.get(), issuerKey.get()) != 1)
        return CertificateFailure("the certificate authority's files do not belong together");
    std::string altNames = SubjectAltNames(names);
    // Every name may be dropped by the filter, for example when all are empty or hold a comma.
    if (altNames.empty())
        return CertificateFailure("a server certificate needs at least one address or host name");
    TKey key = NewKey();
    TCert cert = key ? NewCertificate(key.get(), names.front(), times) : TCert(nullptr, X509_free);
    if (!cert) return CertificateFailure("no key or certificate could be made");
    // The issuer name is copied from the authority's subject so a verifier can link the
    // certificate to it.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer.get()));
    if (!AddExtension(cert.get(), issuer.get(), NID_basic_constraints, "critical,CA:FALSE") ||
        !AddExtension(cert.get(), issuer.get(), NID_key_usage, "critical,digitalSignature") ||
        !AddExtension(cert.get(), issuer.get(), NID_ext_key_usage, "serverAuth") ||
        !AddExtension(cert.get(), issuer.get(), NID_authority_key_identifier, "keyid:always") ||
        !AddExtension(cert.get(), issuer.get(), NID_subject_alt_name, altNames) ||
        X509_sign(cert.get(), issuerKey.get(), EVP_sha256()) == 0)
        return CertificateFailure("the server certificate cannot be signed");
    return Finished(cert.get(), key.get());
}

std::string CertificateFingerprint(const std::string& certificatePem) {
    TCert cert = ReadCertificate(certificatePem);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!cert || X509_digest(cert.get(), EVP_sha256(), digest, &length) != 1) return {};
    static const char* const hex = "0123456789ABCDEF";
    std::string text;
    // Each byte becomes two digits, high nibble first, joined by ':': bytes 0xAB, 0x0F give
    // "AB:0F".
    for (unsigned int i = 0; i < length; ++i) {
        if (i) text += ':';
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

} // namespace ws::http
