#pragma once
// Certificates a station makes for itself: a small certificate authority whose certificate the
// other stations trust, and the server certificates it signs for the station's addresses. Keys
// and certificates travel as PEM texts, so callers never handle the crypto library's objects.
#include "support/result.h"

#include <chrono>
#include <string>
#include <vector>

namespace ws::http {

struct TPemPair {
    std::string Certificate;
    std::string Key; // the private key: keep it readable by the owner only
};

struct TCertificateTimes {
    // Valid from this long before now, so a peer whose clock runs behind still accepts it.
    std::chrono::hours Backdate;
    std::chrono::hours Validity; // from now
};

// A self-signed authority that may sign server certificates only (path length 0), living
// Backdate + Validity, which may not pass http_limits::MaxAuthorityLifetime. The failure's
// message is plain text.
TValueOr<TPemPair> NewCertificateAuthority(const std::string& commonName,
                                           const TCertificateTimes& times);
// A server certificate for names (IPv4 addresses or host names), signed by the authority. The
// failure's message is plain text.
TValueOr<TPemPair> IssueServerCertificate(const TPemPair& authority,
                                          const std::vector<std::string>& names,
                                          const TCertificateTimes& times);

// The SHA-256 fingerprint of the (first) certificate of a PEM text as upper-case hexadecimal
// pairs joined by ":"; empty when the text holds no certificate.
std::string CertificateFingerprint(const std::string& certificatePem);

} // namespace ws::http
