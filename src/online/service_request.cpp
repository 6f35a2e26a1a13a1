/*
 * Sends requests to the online service and related servers through libcurl: text GETs, file
 * downloads and archive uploads. Each request is configured by a TTransfer, on a fresh handle or
 * on one kept by a TServiceConnection for reuse. The answer's body flows into a TSink that stops
 * at a byte limit. When a CA file is named, only the certificates in it are trusted. Failures
 * become HTML-escaped texts: they are logged with the address cut before its query and returned as
 * OnlineRequest failures. Every public entry point first runs InitTransferLibrary, so libcurl's
 * global setup happens once.
 */
#include "online/service_request.h"

#include "html/html_text.h"
#include "online/limits.h"
#include "online/online_service.h"
#include "support/event_log.h"
#include "support/text_utils.h"
#include "support/url_coding.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>

namespace fs = std::filesystem;

namespace ws {
namespace {

using namespace online_limits;

// Defaults for text requests: the timeout, then the answer limit. Cancel and HttpsOnly keep their
// defaults.
const TRequestLimits TextLimits{TextRequestTimeout, MaxTextAnswerBytes};
const char* const HttpsOnlyText =
    "<tl>Programs and archives are sent and received over https:// only</tl>";
// Defaults for archive downloads. FetchFile forces https itself whatever these say.
const TRequestLimits FileLimits{ArchiveDownloadTimeout, MaxArchiveBytes};

void GlobalInit() {
    InitTransferLibrary();
}

struct TCurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using TCurl = std::unique_ptr<CURL, TCurlDeleter>;

// Where an answer's body goes: a string or an open file, never more than the limit.
struct TSink {
    std::string* Text = nullptr;
    std::ofstream* File = nullptr;
    std::size_t Written = 0;
    std::size_t MaxBytes = 0;
    bool TooLarge = false;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<TSink*>(user);
    std::size_t bytes = size * count;
    // Going over the limit aborts the whole transfer; a partial chunk is never written. For
    // example, with a limit of 100 and 90 bytes written, a 20-byte chunk stops it. TooLarge lets
    // Failure report the size instead of libcurl's write error.
    if (sink->Written + bytes > sink->MaxBytes) {
        sink->TooLarge = true;
        return 0; // aborts the transfer
    }
    sink->Written += bytes;
    if (sink->Text) sink->Text->append(data, bytes);
    if (sink->File) sink->File->write(data, static_cast<std::streamsize>(bytes));
    return bytes;
}

// The reason phrase of the last status line ("HTTP/1.1 404 Not Found" gives "Not Found").
std::size_t ReadHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* reason = static_cast<std::string*>(user);
    std::string_view line(data, size * count);
    // Called once per header line. Each status line overwrites the reason, so the final answer's
    // phrase wins over any earlier interim status. A status line with no second space gives an
    // empty reason.
    if (line.starts_with("HTTP/")) {
        auto first = line.find(' ');
        auto second = first == std::string_view::npos ? first : line.find(' ', first + 1);
        *reason = second == std::string_view::npos ? "" : Trim(line.substr(second + 1));
    }
    return size * count;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* cancel = static_cast<const std::atomic<bool>*>(user);
    return cancel && cancel->load() ? 1 : 0;
}

// A station that names its service's CA trusts that CA alone for it: the system's CAs would let
// any public certificate for the address pass, and the named CA is meant for this service only.
CURLcode TrustCaFileOnly(CURL*, void* sslContext, void* user) {
    const auto* path = static_cast<const std::string*>(user);
    // Returning an error code from the SSL context callback makes the handshake fail with that
    // code. Failure then adds the CA path to the message.
    return TrustOnly(sslContext, *path) ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

bool IsHttpsAddress(const std::string& url) {
    // The scheme is compared case-insensitively. An address shorter than eight characters is
    // compared whole and fails.
    return LowerCase(url.substr(0, 8)) == "https://";
}

// One configured transfer, on a handle of its own or on one that stays for the next request
// (its connection and CA store are then reused); the extra CA path lives as long as the
// transfer.
struct TTransfer {
    explicit TTransfer(CURL* reused = nullptr)
        : Owned(reused ? nullptr : curl_easy_init()), Handle(reused ? reused : Owned.get()) {}
    ~TTransfer() {
        // A handle kept for later must not point into this transfer.
        if (!Owned && Handle) {
            // These options point at Error, the sink, Reason and CaFile, which die with this
            // transfer. They are cleared so the next request on the kept handle cannot use them.
            curl_easy_setopt(Handle, CURLOPT_ERRORBUFFER, nullptr);
            curl_easy_setopt(Handle, CURLOPT_WRITEDATA, nullptr);
            curl_easy_setopt(Handle, CURLOPT_HEADERDATA, nullptr);
            curl_easy_setopt(Handle, CURLOPT_SSL_CTX_DATA, nullptr);
            curl_easy_setopt(Handle, CURLOPT_SSL_CTX_FUNCTION, nullptr);
        }
    }
    TTransfer(const TTransfer&) = delete;
    TTransfer& operator=(const TTransfer&) = delete;

    TCurl Owned;
    CURL* Handle;
    // Read once per transfer. An empty path leaves the system's CA store in use.
    std::string CaFile = OnlineCaFile();
    char Error[CURL_ERROR_SIZE] = {};
    std::string Reason;

    bool Prepare(const std::string& url, const TRequestLimits& limits, TSink& sink) {
        CURL* c = Handle;
        // False only when curl_easy_init failed and there is no handle.
        if (!c) return false;
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, Error);
        // The transfer library itself refuses plain http when https is required, so the rule holds
        // even if the address check were skipped.
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, limits.HttpsOnly ? "https" : "https,http");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(ConnectTimeout.count() * 1000));
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS,
                         long(std::chrono::milliseconds(limits.Timeout).count()));
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, ReadHeader);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &Reason);
        curl_easy_setopt(c, CURLOPT_USERAGENT, "WeighStation");
        // The progress callback runs only when there is a cancel flag to check; otherwise progress
        // reporting stays off.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, limits.Cancel ? 0L : 1L);
        if (limits.Cancel) {
            curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
            curl_easy_setopt(c, CURLOPT_XFERINFODATA, limits.Cancel);
        }
        if (!CaFile.empty()) {
            curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, TrustCaFileOnly);
            curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &CaFile);
        }
        return true;
    }

    long Status() const {
        long code = 0;
        // Stays 0 when no response was received.
        curl_easy_getinfo(Handle, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }

    // The reason a transfer that did not complete is shown with.
    std::string Failure(CURLcode code, const TSink& sink) const {
        // libcurl refuses a status of more than three digits (the service's 10001) this way.
        if (code == CURLE_UNSUPPORTED_PROTOCOL &&
            std::string_view(Error).find("Unsupported response code") != std::string_view::npos)
            return UpgradeText;
        // The checks go in order: the service's out-of-range status, then the size limit, then
        // libcurl's own text. The text is HTML-escaped because the failure is an HTML failure.
        if (sink.TooLarge) return "<tl>The answer of the online service is too large</tl>";
        std::string text = Error[0] ? Error : curl_easy_strerror(code);
        if (code == CURLE_SSL_CACERT_BADFILE && !CaFile.empty())
            text += " (ONLINECAFILE " + CaFile + ")";
        return EscapeHTML(text);
    }
};

// The address without its query, which may carry a session or password.
std::string LoggedAddress(const std::string& url) {
    return url.substr(0, url.find('?'));
}

TResult RequestFailure(std::string text) {
    return TResult::HtmlFailure(TErrorKind::OnlineRequest, std::move(text));
}

TResult Failed(const std::string& url, std::string text) {
    // The warning uses the cut address, while the returned text, already HTML, goes back to the
    // caller unchanged.
    LogEvent(TEventLevel::Warning, "Online request " + LoggedAddress(url) + " failed: " + text);
    return RequestFailure(std::move(text));
}

std::string StatusText(long status, const std::string& reason) {
    return std::to_string(status) + " " + EscapeHTML(reason);
}

// GET of a text, on its own handle or on a reused one.
TValueOr<std::string> FetchTextOn(CURL* reused, const std::string& url,
                                  const TRequestLimits& limits) {
    GlobalInit();
    // The https check comes before any handle is touched.
    if (limits.HttpsOnly && !IsHttpsAddress(url)) return Failed(url, HttpsOnlyText);
    TTransfer transfer(reused);
    std::string body;
    TSink sink{&body, nullptr, 0, limits.MaxBytes};
    if (!transfer.Prepare(url, limits, sink)) return Failed(url, "Cannot start a request");
    CURLcode code = curl_easy_perform(transfer.Handle);
    if (code != CURLE_OK) return Failed(url, transfer.Failure(code, sink));
    long status = transfer.Status();
    // The service's 10001 may also arrive as an actual status. Any status other than exactly 200
    // is a failure, even another 2xx.
    if (status == 10001) return Failed(url, UpgradeText);
    if (status != 200) return Failed(url, StatusText(status, transfer.Reason));
    return Trim(body);
}

} // namespace

TValueOr<std::string> FetchText(const std::string& url) {
    return FetchText(url, TextLimits);
}

TValueOr<std::string> FetchText(const std::string& url, const TRequestLimits& limits) {
    return FetchTextOn(nullptr, url, limits);
}

struct TServiceConnection::THandle {
    TCurl Curl{curl_easy_init()};
};

TServiceConnection::TServiceConnection() : handle_(std::make_unique<THandle>()) {}

TServiceConnection::~TServiceConnection() = default;

TValueOr<std::string> TServiceConnection::FetchText(const std::string& url) {
    // A kept handle whose init failed gives a failure without a log entry.
    if (!handle_->Curl) return RequestFailure("Cannot start a request");
    return FetchTextOn(handle_->Curl.get(), url, TextLimits);
}

TResult FetchFile(const std::string& url, const std::string& localFile) {
    return FetchFile(url, localFile, FileLimits);
}

TResult FetchFile(const std::string& url, const std::string& localFile,
                  const TRequestLimits& limits) {
    GlobalInit();
    if (!IsHttpsAddress(url)) return Failed(url, HttpsOnlyText);
    TRequestLimits httpsOnly = limits;
    // Downloads always require https, whatever limits the caller passes.
    httpsOnly.HttpsOnly = true;
    // The body goes to a temporary name first, so a failed download replaces nothing.
    std::string partial = localFile + ".part";
    std::error_code ignored;
    // The reason the body was not received whole, if it was not.
    std::optional<std::string> failure;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) return Failed(url, "<tl>Cannot write the file</tl> " + localFile);
        TTransfer transfer;
        TSink sink{nullptr, &out, 0, limits.MaxBytes};
        if (!transfer.Prepare(url, httpsOnly, sink)) return Failed(url, "Cannot start a request");
        CURLcode code = curl_easy_perform(transfer.Handle);
        // Closing before the checks lets a failed final flush show in !out as a write error.
        out.close();
        long status = code == CURLE_OK ? transfer.Status() : 0;
        if (code != CURLE_OK)
            failure = transfer.Failure(code, sink);
        else if (status == 10001)
            failure = UpgradeText;
        else if (status != 200)
            failure = "<tl>Unknown Error</tl> " + std::to_string(status);
        else if (!out)
            failure = "<tl>Cannot write the file</tl> " + localFile;
    }
    if (failure) {
        fs::remove(partial, ignored);
        return Failed(url, std::move(*failure));
    }
    // The rename replaces localFile only after the whole body arrived with status 200. If it
    // fails, the partial file is removed and the old file stays.
    fs::rename(partial, localFile, ignored);
    if (ignored) {
        fs::remove(partial, ignored);
        return Failed(url, "<tl>Cannot write the file</tl> " + localFile);
    }
    return TResult::Success();
}

TResult UploadArchive(const std::string& localFile, const std::string& url,
                      const std::atomic<bool>* cancel) {
    GlobalInit();
    // The query is appended with an empty value. Failed logs only the part before "?".
    std::string target = url + "?md5=";
    if (!IsHttpsAddress(url)) return Failed(target, HttpsOnlyText);
    TTransfer transfer;
    std::string body;
    TSink sink{&body, nullptr, 0, MaxTextAnswerBytes};
    // The answer of at most MaxTextAnswerBytes is only held; a cancel flag turns true aborts the
    // upload, and https is required.
    if (!transfer.Prepare(target, {ArchiveUploadTimeout, MaxTextAnswerBytes, cancel, true}, sink))
        return Failed(target, "Cannot start a request");
    curl_mime* form = curl_mime_init(transfer.Handle);
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, "uploadfile");
    curl_mime_type(part, "Application/octet-string");
    // The file is attached by name and read by libcurl during the transfer. A failure here skips
    // the request but still frees the form.
    CURLcode code = curl_mime_filedata(part, localFile.c_str());
    if (code == CURLE_OK) {
        curl_mime_filename(part, fs::path(localFile).filename().string().c_str());
        curl_easy_setopt(transfer.Handle, CURLOPT_MIMEPOST, form);
        code = curl_easy_perform(transfer.Handle);
    }
    curl_mime_free(form);
    if (code != CURLE_OK) return Failed(target, "Error :" + transfer.Failure(code, sink));
    long status = transfer.Status();
    // Any 2xx status counts as success, unlike downloads, which need exactly 200.
    if (status < 200 || status > 299)
        return Failed(target, "Error :" + StatusText(status, transfer.Reason));
    return TResult::Success();
}

void InitTransferLibrary() {
    static std::once_flag once;
    // call_once makes concurrent first calls run curl_global_init exactly once.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool TrustOnly(void* sslContext, const std::string& caFile) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(caFile.c_str(), "r"), BIO_free);
    X509_STORE* store = X509_STORE_new();
    if (!bio || !store) {
        X509_STORE_free(store);
        return false;
    }
    int added = 0;
    // Reads certificates until the first entry that is not one, or the end of the file. The store
    // takes its own reference, so each certificate is freed here.
    while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        if (X509_STORE_add_cert(store, cert) == 1) ++added;
        X509_free(cert);
    }
    // A file with no usable certificate fails the handshake rather than leaving the context with
    // an empty store.
    if (added == 0) {
        X509_STORE_free(store);
        return false;
    }
    // The context takes the new store and lets go of the one the system's CAs were loaded into.
    SSL_CTX_set_cert_store(static_cast<SSL_CTX*>(sslContext), store);
    return true;
}

std::string EncodeServiceParam(std::string_view value) {
    // "%" too: the listener decodes the target, so a raw "%41" would arrive as "A".
    return PercentEncode(
        value, [](unsigned char c) { return c <= 0x20 || c == '#' || c == '%' || c >= 0x7F; });
}

std::string ServiceParams(const std::vector<std::string>& values) {
    std::string text;
    // Every value is followed by "|": {"a", "b"} gives "a|b|", and an empty list gives an empty
    // text.
    for (const auto& value : values)
        text += EncodeServiceParam(value) + "|";
    return text;
}

} // namespace ws
