/*
 * Runs TLS on the server side with OpenSSL: Create builds one shared context from a PEM
 * certificate and key, and each accepted socket gets a TTlsConnection that runs the handshake,
 * reads and writes on that context. Every session call is repeated in a loop: when OpenSSL asks
 * for the socket, Retry waits with poll until the socket is ready or the time runs out, and any
 * other failure ends the loop. broken_, set by Retry, is the one piece of state shared between
 * calls; it stops Close from shutting down a failed session. TTlsSource turns a connection into
 * the request reader's byte source.
 */
#include "http/tls.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>

namespace ws::http {
namespace {

using namespace std::chrono;

struct TBioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

// Clamped to 0..INT_MAX, so poll never gets a negative (endless) wait; a time point already past
// gives 0, and poll then only checks the socket.
int MillisecondsUntil(TTlsConnection::TClock::time_point until) {
    auto left = duration_cast<milliseconds>(until - TTlsConnection::TClock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

} // namespace

TValueOr<std::shared_ptr<const TTlsServerContext>>
TTlsServerContext::Create(const TPemPair& server) {
    ERR_clear_error();
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context) return TResult::Failure(TErrorKind::Tls, "no TLS context");
    // Owned from here on, so every failure below frees the context.
    std::shared_ptr<const TTlsServerContext> result(new TTlsServerContext(context));
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    // Partial writes let SSL_write report a part sent, which WriteAll then skips. A moving buffer
    // allows a write to be repeated from another address.
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    std::unique_ptr<BIO, TBioDeleter> certificate(
        BIO_new_mem_buf(server.Certificate.data(), static_cast<int>(server.Certificate.size())));
    std::unique_ptr<BIO, TBioDeleter> key(
        BIO_new_mem_buf(server.Key.data(), static_cast<int>(server.Key.size())));
    X509* cert =
        certificate ? PEM_read_bio_X509(certificate.get(), nullptr, nullptr, nullptr) : nullptr;
    EVP_PKEY* privateKey =
        key ? PEM_read_bio_PrivateKey(key.get(), nullptr, nullptr, nullptr) : nullptr;
    bool ok = cert && privateKey && SSL_CTX_use_certificate(context, cert) == 1 &&
              SSL_CTX_use_PrivateKey(context, privateKey) == 1 &&
              SSL_CTX_check_private_key(context) == 1;
    // The context keeps its own references to the certificate and key, so the local ones are freed
    // whether or not they were taken.
    X509_free(cert);
    EVP_PKEY_free(privateKey);
    if (!ok)
        return TResult::Failure(TErrorKind::Tls,
                                "the server certificate or its key cannot be used");
    return result;
}

TTlsServerContext::~TTlsServerContext() {
    SSL_CTX_free(context_);
}

TTlsConnection::TTlsConnection(const TTlsServerContext& context, int socket) : socket_(socket) {
    int flags = ::fcntl(socket, F_GETFL, 0);
    // When the flags cannot be read, the socket is left as it was.
    if (flags >= 0) ::fcntl(socket, F_SETFL, flags | O_NONBLOCK);
    ssl_ = SSL_new(context.Native());
    // When the session cannot be made or bound to the socket, ssl_ stays null, and every later
    // call then fails at once.
    if (ssl_ && SSL_set_fd(ssl_, socket) != 1) {
        SSL_free(ssl_);
        ssl_ = nullptr;
    }
}

TTlsConnection::~TTlsConnection() {
    if (ssl_) SSL_free(ssl_);
}

bool TTlsConnection::WaitReady(int sslError, TClock::time_point until) const {
    short wanted = sslError == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN;
    for (;;) {
        pollfd ready{socket_, wanted, 0};
        int polled = ::poll(&ready, 1, MillisecondsUntil(until));
        // An interrupted poll is repeated, and the time left is computed anew from until.
        if (polled < 0 && errno == EINTR) continue;
        // 0 (time out) and any other poll error give false; hang-up or error events count as
        // ready, and the next session call then reports the failure.
        return polled > 0;
    }
}

bool TTlsConnection::Retry(int sslError, TClock::time_point until) {
    if (sslError == SSL_ERROR_WANT_READ || sslError == SSL_ERROR_WANT_WRITE)
        return WaitReady(sslError, until);
    // Only these two errors mark the session broken; a clean close by the peer just ends the loop.
    if (sslError == SSL_ERROR_SYSCALL || sslError == SSL_ERROR_SSL) broken_ = true;
    return false;
}

bool TTlsConnection::Handshake(TClock::time_point deadline) {
    if (!ssl_) return false;
    for (;;) {
        // SSL_get_error consults the thread's error queue, so it is emptied before each call.
        ERR_clear_error();
        int result = SSL_accept(ssl_);
        if (result == 1) return true;
        int error = SSL_get_error(ssl_, result);
        if (!Retry(error, deadline)) return false;
    }
}

std::size_t TTlsConnection::Read(char* buffer, std::size_t capacity,
                                 std::chrono::milliseconds wait) {
    if (!ssl_ || capacity == 0) return 0;
    // One time limit for all the retries, so a read waits at most wait in total.
    const auto until = TClock::now() + wait;
    // SSL_read takes an int count, so a larger capacity is read in several calls.
    const int size = static_cast<int>(std::min<std::size_t>(capacity, INT_MAX));
    for (;;) {
        ERR_clear_error();
        int got = SSL_read(ssl_, buffer, size);
        if (got > 0) return static_cast<std::size_t>(got);
        int error = SSL_get_error(ssl_, got);
        if (!Retry(error, until)) return 0;
    }
}

bool TTlsConnection::WriteAll(std::string_view bytes, std::chrono::milliseconds timeout) {
    if (!ssl_) return false;
    while (!bytes.empty()) {
        ERR_clear_error();
        const int size = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
        int sent = SSL_write(ssl_, bytes.data(), size);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        int error = SSL_get_error(ssl_, sent);
        // Each wait gets a full timeout of its own, so a peer that keeps taking bytes can make the
        // whole write last longer than timeout.
        if (!Retry(error, TClock::now() + timeout)) return false;
    }
    return true;
}

void TTlsConnection::Close() {
    if (!ssl_) return;
    ERR_clear_error();
    // A session that failed must not be shut down (the library forbids it).
    if (!broken_ && SSL_is_init_finished(ssl_)) SSL_shutdown(ssl_);
}

TTlsSource::TTlsSource(TTlsConnection& connection, std::chrono::milliseconds idleTimeout)
    : connection_(connection), idleTimeout_(idleTimeout) {}

std::size_t TTlsSource::Read(char* buffer, std::size_t capacity) {
    milliseconds wait = idleTimeout_;
    if (deadline_) {
        auto left = duration_cast<milliseconds>(*deadline_ - steady_clock::now());
        if (left.count() <= 0) return 0;
        // The time left is rounded up by 1 ms so the wait reaches the deadline: for 5.7 ms left,
        // the cast gives 5 ms and the wait becomes 6 ms.
        wait = std::min(wait, left + milliseconds(1));
    }
    return connection_.Read(buffer, capacity, wait);
}

} // namespace ws::http
