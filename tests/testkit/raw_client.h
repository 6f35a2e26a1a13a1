#pragma once
// A small HTTP client for the tests: sends exact bytes over loopback and reads back what the
// server answers, so malformed requests and the wire format can be checked byte by byte.
#include <chrono>
#include <map>
#include <string>

namespace ws::testkit {

struct TRawResponse {
    std::string StatusLine;
    int StatusCode = 0;
    // Header names lower-cased; the last line of a name wins.
    std::map<std::string, std::string> Headers;
    std::string HeaderBlock;
    std::string Body;
    bool Complete = false;

    std::string Header(const std::string& lowerName) const;
};

class TRawClient {
  public:
    // sourceAddress: the loopback address the client connects from (e.g. "127.0.0.2" to look
    // like another device); null for the default. destinationAddress: the loopback address
    // connected to (a station listening on all addresses); null for 127.0.0.1.
    explicit TRawClient(int port, const char* sourceAddress = nullptr,
                        const char* destinationAddress = nullptr);
    ~TRawClient();
    TRawClient(const TRawClient&) = delete;
    TRawClient& operator=(const TRawClient&) = delete;

    bool Connected() const { return Socket >= 0; }
    bool Send(const std::string& bytes);
    // Shuts the connection down both ways (wakes a thread blocked sending on it).
    void Abort();
    // One answer: status line, headers and Content-length bytes of body (no body for HEAD).
    TRawResponse Read(bool headRequest = false,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Everything until the server closes the connection or the time-out passes.
    std::string ReadUntilClosed(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // True when the server closed the connection within the time-out (unread bytes are
    // dropped); PendingBytes tells whether any arrived first.
    bool WaitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    std::string PendingBytes;

  private:
    // Appends what arrives within the time-out; false on close, error or time-out.
    bool Receive(std::chrono::milliseconds timeout);

    int Socket = -1;
    std::string Buffer;
};

// Sends one request on a fresh connection and reads its answer.
TRawResponse Exchange(int port, const std::string& request, bool headRequest = false);

// Runs a shell command; its standard output, and its exit status in status.
std::string RunCommand(const std::string& command, int& status);

} // namespace ws::testkit
