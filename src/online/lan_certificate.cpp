/*
 * Keeps the venue-network service's certificate authority in a directory and issues TLS server
 * certificates from it. LoadOrMakeLanAuthority reads the authority's PEM certificate and key when
 * both files exist. Otherwise it makes a new authority and writes the key, then the certificate,
 * through WritePrivateFile. LanTlsContext then issues a server certificate for names such as those
 * from StationNames and wraps it in a TLS context. Both kinds of certificate take their times from
 * Times, which backdates their start by LanCertificateBackdate.
 */
#include "online/lan_certificate.h"

#include "online/limits.h"
#include "support/file_utils.h"
#include "support/station_paths.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace ws {
namespace {

const char* const CertificateName = "station-ca.pem";
const char* const KeyName = "station-ca.key";

// Written under a new name and moved into place; the key is never readable by others, not even
// for a moment.
TResult WritePrivateFile(const std::string& path, const std::string& text, mode_t mode) {
    // Every failure path returns this one result, which names the final path rather than the
    // ".part" file.
    const TResult failed =
        TResult::Failure(TErrorKind::LanAuthority, "Cannot write the service certificate " + path);
    std::string partial = path + ".part";
    ::unlink(partial.c_str());
    // O_EXCL, after any stale ".part" is removed, makes this a new file that gets its mode at
    // creation rather than after the text is written.
    int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return failed;
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        // A zero or failing write ends the loop, and the size check below then fails.
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    bool ok = written == text.size() && ::fsync(fd) == 0;
    // The close runs even when writing or fsync failed, and the rename happens only after the data
    // is synced and closed.
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(partial.c_str(), path.c_str()) == 0;
    if (ok) return TResult::Success();
    ::unlink(partial.c_str());
    return failed;
}

// The start offset LanCertificateBackdate and the given validity, in the order
// http::TCertificateTimes takes them.
http::TCertificateTimes Times(std::chrono::hours validity) {
    return {online_limits::LanCertificateBackdate, validity};
}

} // namespace

std::string LanDirectory() {
    return StationPaths()->Dir("lan");
}

std::string LanCertificateFile() {
    return LanDirectory() + CertificateName;
}

TValueOr<http::TPemPair> LoadOrMakeLanAuthority(const std::string& dir,
                                                const std::string& stationId) {
    std::error_code ignored;
    fs::create_directories(dir, ignored);
    // Replacing the permissions makes the directory owner-only (0700) even when it already existed
    // with wider ones. Errors here are ignored and show up later as read or write failures.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ignored);
    const std::string certificateFile = dir + CertificateName, keyFile = dir + KeyName;
    // When only one of the two files exists, a new authority is made and its files overwrite that
    // one.
    if (fs::exists(certificateFile) && fs::exists(keyFile)) {
        http::TPemPair authority;
        if (!ReadFileText(certificateFile, authority.Certificate) ||
            !ReadFileText(keyFile, authority.Key))
            return TResult::Failure(TErrorKind::LanAuthority,
                                    "Cannot read the service certificate in " + dir);
        return authority;
    }
    auto made = http::NewCertificateAuthority("Weigh station " + stationId + " venue network",
                                              Times(online_limits::LanAuthorityValidity));
    if (!made) return made.Failure();
    // The key first: a certificate without its key is never left behind as the one to trust.
    if (!WritePrivateFile(keyFile, made->Key, 0600) ||
        !WritePrivateFile(certificateFile, made->Certificate, 0644))
        return TResult::Failure(TErrorKind::LanAuthority,
                                "Cannot write the service certificate in " + dir);
    return made;
}

TValueOr<std::shared_ptr<const http::TTlsServerContext>>
LanTlsContext(const http::TPemPair& authority, const std::vector<std::string>& names) {
    auto server = http::IssueServerCertificate(authority, names,
                                               Times(online_limits::LanServerCertificateValidity));
    if (!server) return server.Failure();
    return http::TTlsServerContext::Create(*server);
}

std::vector<std::string> StationNames() {
    std::vector<std::string> names;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        for (ifaddrs* item = list; item; item = item->ifa_next) {
            if (!item->ifa_addr || item->ifa_addr->sa_family != AF_INET) continue;
            char ip[INET_ADDRSTRLEN] = "";
            ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(item->ifa_addr)->sin_addr, ip,
                        sizeof ip);
            // Each IPv4 address appears once even when several interfaces share it; entries of
            // other families are skipped.
            if (ip[0] && std::find(names.begin(), names.end(), ip) == names.end())
                names.push_back(ip);
        }
        ::freeifaddrs(list);
    }
    if (std::find(names.begin(), names.end(), "127.0.0.1") == names.end())
        names.push_back("127.0.0.1");
    names.push_back("localhost");
    char host[256] = "";
    // The buffer starts zeroed and one byte is held back, so the name stays terminated even if it
    // is truncated. A host name of "localhost" is not added twice.
    if (::gethostname(host, sizeof host - 1) == 0 && host[0] && std::string(host) != "localhost")
        names.push_back(host);
    return names;
}

std::string CertificateFileFingerprint(const std::string& file) {
    std::string text;
    // An empty path or an unreadable file gives an empty fingerprint without calling
    // CertificateFingerprint.
    if (file.empty() || !ReadFileText(file, text)) return {};
    return http::CertificateFingerprint(text);
}

} // namespace ws
