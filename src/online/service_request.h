#pragma once
// The request operations every call to the online service goes through: GET of a text or a
// file and the multipart POST of an archive, with the certificate always checked: against the
// system's CA store, or against the CA file of the settings (ONLINECAFILE) alone when one is set.
// Files (downloads and uploads) go over HTTPS only.
#include "support/result.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ws {

struct TRequestLimits {
    std::chrono::seconds Timeout;
    std::size_t MaxBytes;
    // Set from another thread to abandon the request at once (a stopping station).
    const std::atomic<bool>* Cancel = nullptr;
    // Refuses an address that is not https:// (a text request may be plain http otherwise).
    bool HttpsOnly = false;
};

inline constexpr const char* UpgradeText =
    "<tl>You need to upgrade your Weigh Station Software</tl>";

// GET; the trimmed body on status 200. Otherwise the failure's message is the status code, a
// blank and the reason, or the connection's error description; the failure is logged.
TValueOr<std::string> FetchText(const std::string& url);
TValueOr<std::string> FetchText(const std::string& url, const TRequestLimits& limits);
// Requests made one after another on one handle, as a send makes them: the connection stays
// open between them and the trusted certificates are read once.
class TServiceConnection {
  public:
    TServiceConnection();
    ~TServiceConnection();
    TServiceConnection(const TServiceConnection&) = delete;
    TServiceConnection& operator=(const TServiceConnection&) = delete;
    // As FetchText above.
    TValueOr<std::string> FetchText(const std::string& url);

  private:
    struct THandle;
    std::unique_ptr<THandle> handle_;
};

// GET into localFile (replaced only on status 200), over HTTPS only.
TResult FetchFile(const std::string& url, const std::string& localFile);
TResult FetchFile(const std::string& url, const std::string& localFile,
                  const TRequestLimits& limits);
// POST of the file as the form field "uploadfile" to url + "?md5=", over HTTPS only; a success
// only when the service answered with a 2xx status. Abandoned when *cancel turns true.
TResult UploadArchive(const std::string& localFile, const std::string& url,
                      const std::atomic<bool>* cancel = nullptr);

// The transfer library's global set-up, done once before the first request of any client.
void InitTransferLibrary();

// Makes the certificates of the PEM file caFile the only ones the TLS context (an SSL_CTX)
// trusts; false when the file holds none.
bool TrustOnly(void* sslContext, const std::string& caFile);

// One request parameter as the service expects it: sent as typed ("|" kept), but a blank, "#",
// "%", control bytes and bytes from 0x80 up percent-encoded so the address stays one valid URL
// and the listener's decoding gives back what was typed.
std::string EncodeServiceParam(std::string_view value);
// Parameters each followed by "|", encoded as above.
std::string ServiceParams(const std::vector<std::string>& values);

} // namespace ws
