#pragma once
// Where the public results site goes: an S3-compatible bucket (path-style addresses, requests
// signed by libcurl) or a WebDAV folder (PUT and MKCOL with basic authentication). Secrets come
// from files only their owner may read and never appear in a message.
#include "support/result.h"

#include <atomic>
#include <memory>
#include <string>

namespace ws {

// The publishing settings as typed.
struct TPublishSettings {
    bool On = false;
    // "s3://bucket/prefix" or "https://host/path/".
    std::string Target;
    // S3 only: the service's address ("https://host:port") and region.
    std::string Endpoint;
    std::string Region;
    // S3: access key id on the first line, secret key on the second. WebDAV: the password.
    std::string CredentialsFile;
    // WebDAV only.
    std::string User;
    // PEM certificates of the authorities trusted for an https target in place of the
    // system's; empty: the system's.
    std::string CaFile;
};

enum class TPublishKind { S3, WebDav };

struct TPublishTarget {
    TPublishKind Kind = TPublishKind::WebDav;
    // An object's address is this followed by its key (already percent-encoded).
    std::string ObjectBase;
    std::string Region;
    std::string User; // access key id or user name
    std::string Secret;
    std::string CaFile; // empty: the system's CA store
    // What the target is, without the secret: the kept content hashes belong to it.
    std::string Identity() const;
};

// The settings checked and the secret read. The failure's message is plain text for the setup
// page and the log; it never holds the secret.
TValueOr<TPublishTarget> ResolvePublishTarget(const TPublishSettings& settings);

// The file's text, refused when its group or others may read or write it, or it is not a
// regular file. The message is plain text.
TValueOr<std::string> ReadOwnerOnlyFile(const std::string& path);

// A key's characters that an address carries as they are ("/" separates folders); every other
// byte is percent-encoded.
std::string EncodeObjectKey(const std::string& key);

// The requests of one publish on one kept connection.
class TPublishClient {
  public:
    // A request in progress is abandoned when *cancel turns true (a stopping station).
    explicit TPublishClient(TPublishTarget target, const std::atomic<bool>* cancel = nullptr);
    ~TPublishClient();
    TPublishClient(const TPublishClient&) = delete;
    TPublishClient& operator=(const TPublishClient&) = delete;

    // Stores gzip-encoded bytes under key. The message is plain text: the status and what the
    // server said, or the connection's error.
    TResult Put(const std::string& key, const std::string& contentType,
                const std::string& gzipBody);
    // WebDAV: makes the folder (key ends with "/"); one that exists already is fine. S3 has no
    // folders: nothing is sent.
    TResult MakeFolder(const std::string& key);
    // Request bodies sent so far.
    long long BodyBytesSent() const { return bodyBytes_; }

  private:
    struct THandle;
    TPublishTarget target_;
    const std::atomic<bool>* cancel_;
    std::unique_ptr<THandle> handle_;
    long long bodyBytes_ = 0;
};

} // namespace ws
