/*
 * Resolves the typed publish settings into a target (an S3 bucket address signed with AWS SigV4 by
 * libcurl, or a WebDAV folder with basic authentication) and sends a publish's requests to it.
 * ResolvePublishTarget trims the target, picks ResolveS3 or ResolveWebDav by its scheme, checks
 * the https rule, and reads the secret through ReadOwnerOnlyFile. It then checks the optional CA
 * file. A TPublishClient keeps one curl handle for all of a publish's requests. Put and MakeFolder
 * each build their headers and hand them to Exchange, which resets the handle, sets every option
 * again, performs the request and turns the status into a plain-text result.
 */
#include "online/publish_target.h"

#include "online/limits.h"
#include "online/service_request.h"
#include "online/update_signature.h"

#include <curl/curl.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace ws {
namespace {

using namespace online_limits;

// Only spaces, tabs, CR and LF are stripped. An all-blank text gives an empty string rather than a
// bad substr.
std::string Trim(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// The host of "scheme://host[:port]/...", lower-cased.
std::string HostOf(const std::string& url) {
    std::size_t start = url.find("://");
    if (start == std::string::npos) return {};
    start += 3;
    std::size_t end = url.find('/', start);
    // With no path, npos is passed as the length, so the rest of the address becomes the
    // authority.
    std::string authority = url.substr(start, end == std::string::npos ? end : end - start);
    std::string host = authority;
    // A bracketed IPv6 host keeps its brackets, so "[::1]:8080" gives "[::1]". With no closing
    // bracket, find gives npos, and npos + 1 wraps to 0, so the host is empty.
    if (StartsWith(host, "[")) {
        host = host.substr(0, host.find(']') + 1);
    } else if (std::size_t colon = host.find(':'); colon != std::string::npos) {
        host = host.substr(0, colon);
    }
    for (char& c : host)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return host;
}

// Secrets cross the internet only encrypted; plain http stays for a server on this computer.
TResult CheckScheme(const std::string& url, const std::string& what) {
    if (StartsWith(url, "https://") && !HostOf(url).empty()) return TResult::Success();
    std::string host = HostOf(url);
    if (StartsWith(url, "http://") &&
        (StartsWith(host, "127.") || host == "localhost" || host == "[::1]"))
        return TResult::Success();
    return TResult::Failure("Publish", what + " must be an https:// address (plain http:// only "
                                              "for a server on this computer)");
}

bool ValidBucket(const std::string& bucket) {
    // The length and character rules of S3 bucket names: only lower-case letters, digits, '-' and
    // '.' are accepted, so upper case or '_' fails.
    if (bucket.size() < 3 || bucket.size() > 63) return false;
    for (char c : bucket)
        if (!(std::islower(static_cast<unsigned char>(c)) ||
              std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.'))
            return false;
    return true;
}

std::string WithSlash(std::string path) {
    // An empty path stays empty, so an empty prefix adds nothing after the bucket's slash.
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

TValueOr<TPublishTarget> ResolveS3(const TPublishSettings& settings) {
    std::string rest = settings.Target.substr(5);
    std::size_t slash = rest.find('/');
    std::string bucket = rest.substr(0, slash);
    std::string prefix = slash == std::string::npos ? "" : rest.substr(slash + 1);
    if (!ValidBucket(bucket))
        return TResult::Failure("Publish", "The bucket name \"" + bucket +
                                               "\" is not valid (3 to 63 lower-case letters, "
                                               "digits, dots and hyphens)");
    std::string endpoint = Trim(settings.Endpoint);
    // Trailing slashes are dropped so the "/" added before the bucket is not doubled.
    while (!endpoint.empty() && endpoint.back() == '/')
        endpoint.pop_back();
    if (endpoint.empty())
        return TResult::Failure("Publish", "A bucket needs the address of its service (endpoint)");
    if (TResult scheme = CheckScheme(endpoint, "The endpoint"); !scheme) return scheme;
    // The file must be readable by its owner only. Its first line is the key id and its second the
    // secret; both are trimmed, so CRLF line ends and stray spaces do not reach the signature.
    TValueOr<std::string> credentials = ReadOwnerOnlyFile(settings.CredentialsFile);
    if (!credentials) return credentials.Failure();
    std::istringstream lines(*credentials);
    std::string keyId, secret;
    std::getline(lines, keyId);
    std::getline(lines, secret);
    keyId = Trim(keyId);
    secret = Trim(secret);
    if (keyId.empty() || secret.empty())
        return TResult::Failure("Publish", "The credentials file " + settings.CredentialsFile +
                                               " must hold the access key id on its first line "
                                               "and the secret key on its second");
    TPublishTarget target;
    target.Kind = TPublishKind::S3;
    target.ObjectBase = endpoint + "/" + bucket + "/" + EncodeObjectKey(WithSlash(prefix));
    // An empty or blank region falls back to "us-east-1" for the signature.
    target.Region = Trim(settings.Region).empty() ? "us-east-1" : Trim(settings.Region);
    target.User = keyId;
    target.Secret = secret;
    return target;
}

TValueOr<TPublishTarget> ResolveWebDav(const TPublishSettings& settings) {
    std::string folder = WithSlash(settings.Target);
    if (TResult scheme = CheckScheme(folder, "The folder"); !scheme) return scheme;
    if (Trim(settings.User).empty())
        return TResult::Failure("Publish", "A web folder needs a user name");
    TValueOr<std::string> password = ReadOwnerOnlyFile(settings.CredentialsFile);
    if (!password) return password.Failure();
    // Only the first line of the password file counts. With no newline, find gives npos and the
    // whole text is kept.
    std::string secret = Trim(password->substr(0, password->find('\n')));
    if (secret.empty())
        return TResult::Failure("Publish",
                                "The password file " + settings.CredentialsFile + " is empty");
    TPublishTarget target;
    target.Kind = TPublishKind::WebDav;
    target.ObjectBase = folder;
    target.User = Trim(settings.User);
    target.Secret = secret;
    return target;
}

// The answer is kept for error messages and is capped at MaxPublishAnswerBytes. The full byte
// count is still returned, because returning fewer would make libcurl abort a transfer that had
// succeeded.
std::size_t KeepAnswer(char* data, std::size_t size, std::size_t count, void* user) {
    auto* answer = static_cast<std::string*>(user);
    std::size_t bytes = size * count;
    if (answer->size() < MaxPublishAnswerBytes)
        answer->append(data, std::min(bytes, MaxPublishAnswerBytes - answer->size()));
    return bytes;
}

// The first <name>...</name> of an XML answer.
std::string XmlElement(const std::string& xml, const std::string& name) {
    std::size_t start = xml.find("<" + name + ">");
    if (start == std::string::npos) return {};
    // Skips the "<" and ">" around the name. A missing closing tag gives an empty text, not the
    // rest of the answer.
    start += name.size() + 2;
    std::size_t end = xml.find("</" + name + ">", start);
    return end == std::string::npos ? std::string{} : xml.substr(start, end - start);
}

std::string Printable(const std::string& text, std::size_t most) {
    std::string out;
    for (char c : text) {
        // The cap is checked before each character and before trimming, so the result may be
        // shorter than most but never longer. Control and non-ASCII bytes become spaces.
        if (out.size() >= most) break;
        out += std::isprint(static_cast<unsigned char>(c)) ? c : ' ';
    }
    return Trim(out);
}

std::string RefusalText(long status, const std::string& answer) {
    std::string text = "The server answered " + std::to_string(status);
    // A 401 gets a fixed text and no server wording. Other refusals add the S3-style XML Code, for
    // example "The server answered 403: AccessDenied (…)", with Message only when a Code was
    // found.
    if (status == 401) return text + ": the user name or password was refused";
    std::string code = XmlElement(answer, "Code");
    if (!code.empty()) {
        text += ": " + Printable(code, 80);
        std::string message = XmlElement(answer, "Message");
        if (!message.empty()) text += " (" + Printable(message, 200) + ")";
    }
    return text;
}

} // namespace

std::string TPublishTarget::Identity() const {
    // The secret is left out on purpose, because the text is a key for kept hashes. A WebDAV
    // target has an empty region, so two spaces separate its folder and user.
    return (Kind == TPublishKind::S3 ? "s3 " : "webdav ") + ObjectBase + " " + Region + " " + User;
}

TValueOr<std::string> ReadOwnerOnlyFile(const std::string& path) {
    // The checks run in order: a name is given, it exists as a regular file, no group or other
    // permission bits are set, and the size is within MaxCredentialsFileBytes. Only then is the
    // file read.
    if (path.empty()) return TResult::Failure("Publish", "No credentials file is named");
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return TResult::Failure("Publish", "The credentials file " + path + " cannot be found");
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return TResult::Failure("Publish", "The credentials file " + path +
                                               " may be read by other users: make it readable "
                                               "by its owner only (chmod 600)");
    if (static_cast<std::size_t>(info.st_size) > MaxCredentialsFileBytes)
        return TResult::Failure("Publish", "The credentials file " + path + " is too long");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A read error after opening is reported as such; the message never holds the file's text.
    if (!in) return TResult::Failure("Publish", "The credentials file " + path + " cannot be read");
    return text.str();
}

TValueOr<TPublishTarget> ResolvePublishTarget(const TPublishSettings& settings) {
    std::string target = Trim(settings.Target);
    TPublishSettings trimmed = settings;
    trimmed.Target = target;
    if (!StartsWith(target, "s3://") && !StartsWith(target, "https://") &&
        !StartsWith(target, "http://"))
        return TResult::Failure("Publish", "The publish target must be s3://bucket/prefix or an "
                                           "https:// folder address");
    TValueOr<TPublishTarget> resolved =
        StartsWith(target, "s3://") ? ResolveS3(trimmed) : ResolveWebDav(trimmed);
    if (!resolved) return resolved;
    std::string caFile = Trim(settings.CaFile);
    std::error_code error;
    // The error_code overload keeps a bad path from throwing; it simply reads as "not found".
    if (!caFile.empty() && !std::filesystem::is_regular_file(caFile, error))
        return TResult::Failure("Publish", "The CA file " + caFile + " cannot be found");
    resolved->CaFile = caFile;
    return resolved;
}

std::string EncodeObjectKey(const std::string& key) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unreserved characters and "/" pass as they are; every other byte becomes %XX. For example, a
    // space (0x20) gives hex[2] and hex[0], that is "%20", and "a b.png" gives "a%20b.png".
    for (unsigned char c : key) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

struct TPublishClient::THandle {
    CURL* Curl = nullptr;
    ~THandle() {
        if (Curl) curl_easy_cleanup(Curl);
    }
};

TPublishClient::TPublishClient(TPublishTarget target, const std::atomic<bool>* cancel)
    : target_(std::move(target)), cancel_(cancel), handle_(std::make_unique<THandle>()) {
    // The global libcurl setup must come before curl_easy_init. If init fails, Curl stays null and
    // Exchange reports "Cannot start a request".
    InitTransferLibrary();
    handle_->Curl = curl_easy_init();
}

TPublishClient::~TPublishClient() = default;

namespace {

struct THeaderList {
    curl_slist* List = nullptr;
    // The list is freed only after the request; Exchange clears the handle's pointer to it before
    // returning.
    ~THeaderList() { curl_slist_free_all(List); }
    void Add(const std::string& line) { List = curl_slist_append(List, line.c_str()); }
};

int CancelProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    // A non-zero return makes libcurl abort the transfer. With no cancel flag, the request always
    // runs to its end or timeout.
    return cancel && cancel->load() ? 1 : 0;
}

// One request on the kept handle: method, address, headers and body set by the caller.
TResult Exchange(CURL* curl, const TPublishTarget& target, const std::string& method,
                 const std::string& url, const std::string* body, THeaderList& headers,
                 bool existingIsFine, const std::atomic<bool>* cancel) {
    if (!curl) return TResult::Failure("Publish", "Cannot start a request");
    // The reset drops the previous request's options while the handle keeps its open connection
    // for reuse, so every option is set again below.
    curl_easy_reset(curl);
    std::string answer;
    char error[CURL_ERROR_SIZE] = {};
    // A body is sent at once, not after a "100 Continue" some servers never send.
    headers.Add("Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    // Only http and https are allowed, and redirects are not followed, so the credentials are sent
    // only to the configured address.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!target.CaFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, target.CaFile.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(ConnectTimeout.count() * 1000));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(PublishRequestTimeout.count() * 1000));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, KeepAnswer);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl, CURLOPT_USERNAME, target.User.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, target.Secret.c_str());
    if (target.Kind == TPublishKind::S3) {
        // libcurl signs the request with SigV4 for this region and service, using User as the key
        // id and Secret as the secret.
        std::string provider = "aws:amz:" + target.Region + ":s3";
        curl_easy_setopt(curl, CURLOPT_AWS_SIGV4, provider.c_str());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
    }
    if (body) {
        // The body is sent from the caller's string without a copy, so that string must outlive
        // curl_easy_perform.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body->size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.List);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CancelProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
    CURLcode code = curl_easy_perform(curl);
    // The handle keeps option pointers; none may outlive this call's strings.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    if (code != CURLE_OK) {
        std::string reason = error[0] ? error : curl_easy_strerror(code);
        return TResult::Failure("Publish", "Cannot reach " + HostOf(url) + ": " + reason);
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // A 405 counts as success only when the caller allows it. MakeFolder does, because WebDAV
    // answers MKCOL on an existing folder that way.
    if ((status >= 200 && status < 300) || (existingIsFine && status == 405))
        return TResult::Success();
    return TResult::Failure("Publish", RefusalText(status, answer));
}

} // namespace

TResult TPublishClient::Put(const std::string& key, const std::string& contentType,
                            const std::string& gzipBody) {
    THeaderList headers;
    headers.Add("Content-Type: " + contentType);
    headers.Add("Content-Encoding: gzip");
    // Bodies are already gzip-compressed, so Content-Encoding tells browsers to unpack them. The
    // cache header sets how long copies may be served stale.
    headers.Add("Cache-Control: public, max-age=" + std::to_string(PublishCacheSeconds));
    if (target_.Kind == TPublishKind::S3)
        headers.Add("x-amz-content-sha256: " + Sha256Hex(gzipBody));
    TResult sent =
        Exchange(handle_->Curl, target_, "PUT", target_.ObjectBase + EncodeObjectKey(key),
                 &gzipBody, headers, false, cancel_);
    // Only bodies the server accepted are counted. A failure's message is prefixed with the key so
    // the log shows which object failed.
    if (sent) bodyBytes_ += static_cast<long long>(gzipBody.size());
    if (!sent) sent.Message = key + ": " + sent.Message;
    return sent;
}

TResult TPublishClient::MakeFolder(const std::string& key) {
    // S3 keys need no parent folders, so nothing is sent and the call always succeeds.
    if (target_.Kind == TPublishKind::S3) return TResult::Success();
    THeaderList headers;
    TResult made =
        Exchange(handle_->Curl, target_, "MKCOL", target_.ObjectBase + EncodeObjectKey(key),
                 nullptr, headers, true, cancel_);
    if (!made) made.Message = key + ": " + made.Message;
    return made;
}

} // namespace ws
