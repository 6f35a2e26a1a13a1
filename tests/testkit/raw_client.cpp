/*
 * Implements the raw test client over a blocking IPv4 socket. The constructor optionally binds a
 * source address, then connects; on any failure it leaves Socket at -1, which Connected reports.
 * Received bytes accumulate in Buffer. Read takes one response off the front of Buffer and leaves
 * what follows for the next Read, so answers that arrive together on one connection are read out
 * in order. ReadUntilClosed empties Buffer into its result, while WaitClosed reads past it into
 * PendingBytes. Exchange and RunCommand are one-shot helpers.
 */
#include "testkit/raw_client.h"

#include <arpa/inet.h>
#include <cctype>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ws::testkit {

std::string TRawResponse::Header(const std::string& lowerName) const {
    auto found = Headers.find(lowerName);
    return found == Headers.end() ? std::string() : found->second;
}

TRawClient::TRawClient(int port, const char* sourceAddress, const char* destinationAddress) {
    Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding before connect fixes the local address; the zeroed port lets the kernel choose the
    // source port.
    if (sourceAddress) {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        ::inet_pton(AF_INET, sourceAddress, &source.sin_addr);
        if (::bind(Socket, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
            ::close(Socket);
            Socket = -1;
            return;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (destinationAddress) ::inet_pton(AF_INET, destinationAddress, &address.sin_addr);
    if (::connect(Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(Socket);
        Socket = -1;
    }
}

TRawClient::~TRawClient() {
    if (Socket >= 0) ::close(Socket);
}

// Loops because send may take only part of the bytes. MSG_NOSIGNAL turns a closed peer into a
// failed return instead of SIGPIPE.
bool TRawClient::Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(Socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Shutdown without close keeps the descriptor valid, so the destructor still closes it exactly
// once.
void TRawClient::Abort() {
    if (Socket >= 0) ::shutdown(Socket, SHUT_RDWR);
}

// One poll and at most one recv per call; recv returning 0 (peer closed) counts as failure, like a
// time-out.
bool TRawClient::Receive(std::chrono::milliseconds timeout) {
    pollfd wait{Socket, POLLIN, 0};
    if (::poll(&wait, 1, static_cast<int>(timeout.count())) <= 0) return false;
    char chunk[65536];
    ssize_t n = ::recv(Socket, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    Buffer.append(chunk, static_cast<std::size_t>(n));
    return true;
}

TRawResponse TRawClient::Read(bool headRequest, std::chrono::milliseconds timeout) {
    TRawResponse response;
    std::size_t end;
    // Each Receive gets the full timeout again, so waiting for the blank line can take longer than
    // timeout in total.
    while ((end = Buffer.find("\r\n\r\n")) == std::string::npos)
        if (!Receive(timeout)) return response;
    response.HeaderBlock = Buffer.substr(0, end + 4);
    Buffer.erase(0, end + 4);

    std::size_t lineEnd = response.HeaderBlock.find("\r\n");
    response.StatusLine = response.HeaderBlock.substr(0, lineEnd);
    auto firstBlank = response.StatusLine.find(' ');
    if (firstBlank != std::string::npos)
        response.StatusCode = std::atoi(response.StatusLine.c_str() + firstBlank + 1);
    // end is the start of the final CRLF pair, so the last header line ends at end and the loop
    // stops there without reading the blank line.
    std::size_t pos = lineEnd + 2;
    while (pos < end) {
        std::size_t next = response.HeaderBlock.find("\r\n", pos);
        std::string line = response.HeaderBlock.substr(pos, next - pos);
        pos = next + 2;
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        // Only leading spaces are trimmed; trailing blanks stay in the value.
        while (!value.empty() && value.front() == ' ')
            value.erase(0, 1);
        response.Headers[name] = value;
    }
    // Prefixing "0" makes a missing header parse as 0 instead of throwing on an empty string; "0"
    // + "12" is still 12.
    std::size_t length = headRequest ? 0 : std::stoul("0" + response.Header("content-length"));
    while (Buffer.size() < length)
        if (!Receive(timeout)) return response;
    response.Body = Buffer.substr(0, length);
    Buffer.erase(0, length);
    response.Complete = true;
    return response;
}

std::string TRawClient::ReadUntilClosed(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The wait is at least 1 ms, because a zero timeout would make poll return at once.
        if (!Receive(std::max(left, std::chrono::milliseconds(1)))) break;
    }
    std::string all;
    all.swap(Buffer);
    return all;
}

bool TRawClient::WaitClosed(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd wait{Socket, POLLIN, 0};
        if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0) return false;
        char chunk[4096];
        ssize_t n = ::recv(Socket, chunk, sizeof chunk, 0);
        // An orderly close (0) or an error counts as closed. Data received first goes to
        // PendingBytes, not Buffer, so Read never sees it.
        if (n <= 0) return true;
        PendingBytes.append(chunk, static_cast<std::size_t>(n));
    }
}

// A failed connect or send only shows as a response with Complete false after Read's time-out.
TRawResponse Exchange(int port, const std::string& request, bool headRequest) {
    TRawClient client(port);
    client.Send(request);
    return client.Read(headRequest);
}

// Reads the command's standard output until end of file through popen.
std::string RunCommand(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, n);
    int raw = ::pclose(pipe);
    // The exit code, or -1 when the command did not exit normally (for example, when a signal
    // ended it).
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

} // namespace ws::testkit
