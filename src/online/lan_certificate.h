#pragma once
// The certificates of the venue-network service. The station makes a certificate authority of
// its own on first start, in the "lan" directory with the key readable by the owner only; its
// certificate is the file a slave trusts (ONLINECAFILE). The server certificate is issued again
// at every start for the station's current addresses, so a new address needs no new file on the
// slaves.
#include "http/certificates.h"
#include "http/tls.h"
#include "support/result.h"

#include <memory>
#include <string>
#include <vector>

namespace ws {

// Base + "lan/": the service's certificate, key, stored weigh-ins and kept archives.
std::string LanDirectory();
// The authority's certificate (PEM), the file the slaves trust.
std::string LanCertificateFile();

// The authority read from dir, or made there when it is missing. The failure's message is
// plain text.
TValueOr<http::TPemPair> LoadOrMakeLanAuthority(const std::string& dir,
                                                const std::string& stationId);
// A TLS context with a new server certificate from the authority for the names. The failure's
// message is plain text.
TValueOr<std::shared_ptr<const http::TTlsServerContext>>
LanTlsContext(const http::TPemPair& authority, const std::vector<std::string>& names);
// The names a slave may reach this computer by: every IPv4 address of its interfaces,
// "localhost" and the host name.
std::vector<std::string> StationNames();

// The SHA-256 fingerprint of a certificate file, empty when there is none to read.
std::string CertificateFileFingerprint(const std::string& file);

} // namespace ws
