#pragma once
// The server side of TLS: one context per listener (its certificate and key), and one session
// per accepted connection. A session works on a non-blocking socket and waits with poll, so
// every read and write keeps its time limit however a peer trickles its bytes.
#include "http/byte_source.h"
#include "http/certificates.h"
#include "support/result.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

struct ssl_ctx_st;
struct ssl_st;

namespace ws::http {

class TTlsServerContext {
  public:
    // TLS 1.2 and later with the server's certificate and key; the failure's message is plain
    // text.
    static TValueOr<std::shared_ptr<const TTlsServerContext>> Create(const TPemPair& server);
    ~TTlsServerContext();
    TTlsServerContext(const TTlsServerContext&) = delete;
    TTlsServerContext& operator=(const TTlsServerContext&) = delete;
    ssl_ctx_st* Native() const { return context_; }

  private:
    explicit TTlsServerContext(ssl_ctx_st* context) : context_(context) {}
    ssl_ctx_st* context_;
};

// One connection's TLS session. The socket stays the caller's: it is made non-blocking here
// but never closed.
class TTlsConnection {
  public:
    using TClock = std::chrono::steady_clock;
    TTlsConnection(const TTlsServerContext& context, int socket);
    ~TTlsConnection();
    TTlsConnection(const TTlsConnection&) = delete;
    TTlsConnection& operator=(const TTlsConnection&) = delete;

    // The handshake, finished before the deadline.
    bool Handshake(TClock::time_point deadline);
    // Up to capacity decrypted bytes, waiting at most wait for them; 0 when the peer closed, an
    // error or the time ran out.
    std::size_t Read(char* buffer, std::size_t capacity, std::chrono::milliseconds wait);
    // Every byte, each wait for the peer to take more at most timeout long.
    bool WriteAll(std::string_view bytes, std::chrono::milliseconds timeout);
    // Tells the peer the session ends, without waiting for its answer.
    void Close();

  private:
    // Waits until the socket is ready for what the last call wanted; false at the time limit.
    bool WaitReady(int sslError, TClock::time_point until) const;
    // After a call that did not finish: waits when the session wants the socket, else notes a
    // failed session. True when the call is worth repeating.
    bool Retry(int sslError, TClock::time_point until);

    ssl_st* ssl_ = nullptr;
    bool broken_ = false;
    const int socket_;
};

// The request reader's bytes from a TLS session: each read waits at most idleTimeout, never past
// the deadline.
class TTlsSource final : public TByteSource {
  public:
    TTlsSource(TTlsConnection& connection, std::chrono::milliseconds idleTimeout);
    std::size_t Read(char* buffer, std::size_t capacity) override;
    void SetDeadline(TDeadline deadline) override { deadline_ = deadline; }

  private:
    TTlsConnection& connection_;
    const std::chrono::milliseconds idleTimeout_;
    TDeadline deadline_;
};

} // namespace ws::http
