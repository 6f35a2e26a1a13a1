#include "http/http_server.h"

#include "support/file_utils.h"
#include "support/station_paths.h"
#include "support/text_utils.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cxxabi.h>
#include <filesystem>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <typeinfo>
#include <unistd.h>

namespace ws::http {
namespace {

std::string ClassNameOf(const std::exception& e) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : typeid(e).name();
}

timeval ToTimeval(std::chrono::milliseconds duration) {
    timeval value{};
    value.tv_sec = static_cast<time_t>(duration.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>(duration.count() % 1000 * 1000);
    return value;
}

// Status codes whose answers never carry a body.
bool BodyAllowed(int statusCode) {
    return !(statusCode >= 100 && statusCode < 200) && statusCode != 204 && statusCode != 304;
}

} // namespace

// ---- Connection

TClientThread::TClientThread(THTTPServer& server, int socket, std::string peerIP)
    : Server(server), Socket(socket), PeerIP(std::move(peerIP)) {}

void* TClientThread::ThreadMain(void* self) {
    auto* client = static_cast<TClientThread*>(self);
    client->Run();
    THTTPServer& server = client->Server;
    // Unregistering closes the socket; after it the server may be gone, so touch nothing more.
    server.Unregister(client);
    return nullptr;
}

void TClientThread::Run() {
    try {
        if (Server.LogConnections)
            Server.Log(TEventLevel::Info, "TClientThread on socket=" + std::to_string(Socket) +
                                              ", created for IP=" + PeerIP);
        while (!Server.Stopping() && ServeOneRequest()) {
        }
    } catch (const std::exception& e) {
        Server.Log(TEventLevel::Error,
                   "Connection ended by an error: " + ClassNameOf(e) + " " + e.what());
    } catch (...) {
        Server.Log(TEventLevel::Error, "Connection ended by an unknown error");
    }
}

bool TClientThread::ServeOneRequest() {
    std::string& line = Line;
    if (!ReadLine(line, limits::MaxRequestLineLength) || line.empty()) return false;
    Request.RemoteIP = PeerIP;
    if (!ParseRequestLine(line, Request)) return false;

    long long contentLength = -1;
    bool close = false;
    Request.Headers.clear();
    if (!Request.Protocol.empty()) {
        if (!Request.Protocol.starts_with("HTTP/")) return false;
        if (!Request.Protocol.starts_with("HTTP/1.1")) close = true;
        for (;;) {
            if (!ReadLine(line, limits::MaxHeaderLineLength)) return false;
            if (line.empty()) break;
            if (Request.Headers.size() >= limits::MaxHeaderCount) return false;
            Request.AddHeaderLine(line);
        }
        contentLength = ContentLengthOf(Request);
        if (Request.Header("CONNECTION") == "CLOSE") close = true;
        // A body in chunks would be read as the next request: refuse it.
        if (Request.HasHeader("TRANSFER-ENCODING") &&
            Request.Header("TRANSFER-ENCODING") != "IDENTITY")
            return false;
    }

    Request.Body.clear();
    if (contentLength > limits::MaxBodySize) return false;
    if (contentLength > 0) {
        if (Request.Header("EXPECT") == "100-CONTINUE" &&
            Request.Protocol.starts_with("HTTP/1.1") &&
            !SendAll("HTTP/1.1 100 Continue\r\n\r\n", {}))
            return false;
        if (!ReadBody(static_cast<std::size_t>(contentLength))) return false;
    }
    Request.ParseBody(Server.UploadDir);
    if (!Process()) return false;

    std::string head;
    head.reserve(256 + Response.Headers.size() * 64);
    AppendStatusLine(head, Request.Protocol, Response.StatusCode);
    std::string_view body = BodyAllowed(Response.StatusCode) ? Response.Body() : std::string_view{};
    if (!Request.Protocol.empty()) {
        if (Response.ContentLength == 0)
            Response.ContentLength = static_cast<long long>(body.size());
        AppendHeaders(head, Response, close);
    }
    if (!SendAll(head, Request.Method == "HEAD" ? std::string_view{} : body)) return false;
    return !close;
}

bool TClientThread::Process() {
    Response.Reset();
    Request.ParseCookies();
    switch (Request.Kind) {
    case TRequestKind::rkImage:
        ServeImage(Request, Response, Server.RootDir, Server.ImageCache());
        return true;
    case TRequestKind::rkFile:
        if (Server.OnFileRequest) {
            int statusCode = 0;
            std::string text;
            auto path = PathBelowRoot(Server.RootDir, Request.Directory, Request.Document);
            if (!path) {
                Response.StatusCode = 404;
                return true;
            }
            Server.OnFileRequest(*this, Request, *path, statusCode, text);
            if (statusCode != 0) {
                Response.StatusCode = statusCode;
                Response.ContentType = "text/html";
                Response.Content = text;
                Response.Stream = std::move(text);
                return true;
            }
        }
        return ServeFile(Request, Response, Server.RootDir, Server.FileCache());
    case TRequestKind::rkUpload:
        Response.DeleteUpload = true;
        if (Server.OnRequest) Server.OnRequest(*this, Request, Response);
        if (Response.DeleteUpload && !Request.UploadedFile.empty()) {
            std::error_code ignored;
            std::filesystem::remove(Request.UploadedFile, ignored);
        }
        break;
    case TRequestKind::rkPage:
        if (Server.OnRequest) Server.OnRequest(*this, Request, Response);
        break;
    }
    WritePage(Response);
    Request.PostData.clear();
    Request.PostFields.clear();
    return true;
}

bool TClientThread::FillBuffer() {
    if (BufferStart == BufferEnd) BufferStart = BufferEnd = 0;
    for (;;) {
        ssize_t got = ::recv(Socket, Buffer + BufferEnd, sizeof Buffer - BufferEnd, 0);
        if (got > 0) {
            BufferEnd += static_cast<std::size_t>(got);
            return true;
        }
        // 0: the peer closed; EAGAIN: the receive time-out passed.
        if (got < 0 && errno == EINTR) continue;
        return false;
    }
}

// A line ended by LF (a CR before it is dropped); false on a closed socket, a time-out or a
// line longer than maxLength.
bool TClientThread::ReadLine(std::string& line, std::size_t maxLength) {
    line.clear();
    for (;;) {
        const char* start = Buffer + BufferStart;
        const char* lf =
            static_cast<const char*>(std::memchr(start, '\n', BufferEnd - BufferStart));
        const char* end = lf ? lf : Buffer + BufferEnd;
        line.append(start, end);
        BufferStart = static_cast<std::size_t>(end - Buffer) + (lf ? 1 : 0);
        if (lf) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line.size() <= maxLength;
        }
        if (line.size() > maxLength + 1) return false;
        if (BufferStart == BufferEnd) BufferStart = BufferEnd = 0;
        if (!FillBuffer()) return false;
    }
}

bool TClientThread::ReadBody(std::size_t length) {
    std::string& body = Request.Body;
    std::size_t buffered = std::min(length, BufferEnd - BufferStart);
    body.assign(Buffer + BufferStart, buffered);
    BufferStart += buffered;
    // Grow as the bytes arrive, so a large announced length costs nothing until it is sent.
    constexpr std::size_t step = 1 << 20;
    std::size_t filled = buffered;
    while (filled < length) {
        body.resize(std::min(length, std::max(filled + step, body.size())));
        ssize_t got = ::recv(Socket, body.data() + filled, body.size() - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        filled += static_cast<std::size_t>(got);
    }
    body.resize(filled);
    return true;
}

bool TClientThread::SendAll(std::string_view head, std::string_view body) {
    iovec parts[2] = {{const_cast<char*>(head.data()), head.size()},
                      {const_cast<char*>(body.data()), body.size()}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = body.empty() ? 1 : 2;
    while (message.msg_iovlen > 0) {
        ssize_t sent = ::sendmsg(Socket, &message, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        auto left = static_cast<std::size_t>(sent);
        while (message.msg_iovlen > 0 && left >= message.msg_iov->iov_len) {
            left -= message.msg_iov->iov_len;
            ++message.msg_iov;
            --message.msg_iovlen;
        }
        if (message.msg_iovlen > 0) {
            message.msg_iov->iov_base = static_cast<char*>(message.msg_iov->iov_base) + left;
            message.msg_iov->iov_len -= left;
        }
    }
    return true;
}

// ---- Listener

THTTPServer::THTTPServer()
    : RootDir(StationPaths()->Base), UploadDir(StationPaths()->Tmp()),
      Images([this](const std::string& message) { Log(TEventLevel::Error, message); }) {}

THTTPServer::~THTTPServer() {
    Stop();
}

void THTTPServer::Log(TEventLevel level, const std::string& message) const {
    LogEvent(level, LogPrefix + message);
}

TResult THTTPServer::DoStart() {
    if (IsActive) return TResult::Success();
    Log(TEventLevel::Info, "HTTPServer started");
    auto failure = [this](const char* step) {
        int error = errno;
        if (ListenSocket >= 0) ::close(ListenSocket);
        ListenSocket = -1;
        return TResult::Failure("THTTPServer",
                                std::string("Error in function DoStart in THTTPSserver: ") + step +
                                    ": sock.LastError = " + std::to_string(error) +
                                    " on port:" + std::to_string(Port));
    };
    ListenSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (ListenSocket < 0) return failure("socket");
    int on = 1;
    ::setsockopt(ListenSocket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    linger lingering{1, limits::ListenLingerSeconds};
    if (::setsockopt(ListenSocket, SOL_SOCKET, SO_LINGER, &lingering, sizeof lingering) != 0)
        return failure("setLinger");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(Port));
    if (::inet_pton(AF_INET, BindIP.c_str(), &address.sin_addr) != 1) {
        errno = EINVAL;
        return failure("bind");
    }
    if (::bind(ListenSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return failure("bind");
    if (::listen(ListenSocket, limits::ListenBacklog) != 0) return failure("listen");
    socklen_t length = sizeof address;
    ::getsockname(ListenSocket, reinterpret_cast<sockaddr*>(&address), &length);
    Bound = ntohs(address.sin_port);
    WakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (WakeFd < 0) return failure("listen");

    StopRequested = false;
    IsActive = true;
    Listener = std::jthread([this](std::stop_token stop) { Listen(stop); });
    return TResult::Success();
}

void THTTPServer::Stop() {
    IsActive = false;
    if (Listener.joinable()) {
        Listener.request_stop();
        uint64_t one = 1;
        [[maybe_unused]] auto ignored = ::write(WakeFd, &one, sizeof one);
        Listener.join();
    }
    if (ListenSocket >= 0) ::close(ListenSocket);
    if (WakeFd >= 0) ::close(WakeFd);
    ListenSocket = WakeFd = -1;

    // Open connections end now: shutting their sockets down wakes their threads, which then
    // unregister themselves.
    std::unique_lock guard(RegistryLock);
    StopRequested = true;
    for (TClientThread* client : Clients)
        ::shutdown(client->Socket, SHUT_RDWR);
    RegistryEmpty.wait(guard, [this] { return Clients.empty(); });
}

void THTTPServer::Listen(std::stop_token stop) {
    while (!stop.stop_requested() && IsActive) {
        try {
            pollfd waits[2] = {{ListenSocket, POLLIN, 0}, {WakeFd, POLLIN, 0}};
            int ready = ::poll(waits, 2, static_cast<int>(limits::AcceptPoll.count()));
            if (ready <= 0 || (waits[1].revents & POLLIN)) continue;
            if (waits[0].revents & POLLIN) Accept();
        } catch (const std::exception& e) {
            // Logged, and the listener goes on accepting after a pause.
            Log(TEventLevel::Error, "Socket ERROR: " + ClassNameOf(e) + " " + e.what());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } catch (...) {
            Log(TEventLevel::Error, "Socket ERROR: unknown error");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

void THTTPServer::Accept() {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int socket = ::accept4(ListenSocket, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (socket < 0) {
        // Out of descriptors or memory: give the running connections a moment to end.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return;
    }
    if (!IsActive || Connections >= MaxConnections) {
        ::close(socket);
        return;
    }
    int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Accepted sockets inherit the listener's linger: close them in the background instead.
    linger noLinger{0, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
    timeval receive = ToTimeval(ReceiveTimeout), send = ToTimeval(limits::SendTimeout);
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &receive, sizeof receive);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &send, sizeof send);
    char ip[INET_ADDRSTRLEN] = "";
    ::inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof ip);

    auto* client = new TClientThread(*this, socket, ip);
    if (!Register(client)) {
        ::close(socket);
        delete client;
        return;
    }
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attributes,
                              std::max<std::size_t>(ThreadStackSize, PTHREAD_STACK_MIN));
    pthread_t thread;
    int error = pthread_create(&thread, &attributes, &TClientThread::ThreadMain, client);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        Log(TEventLevel::Error,
            "Socket ERROR: no thread for a new connection, error " + std::to_string(error));
        Unregister(client);
    }
}

bool THTTPServer::Register(TClientThread* client) {
    std::lock_guard guard(RegistryLock);
    if (StopRequested) return false;
    Clients.insert(client);
    ++Connections;
    return true;
}

void THTTPServer::Unregister(TClientThread* client) {
    std::lock_guard guard(RegistryLock);
    Clients.erase(client);
    ::close(client->Socket); // under the lock, so Stop never shuts down a reused descriptor
    delete client;
    --Connections;
    // Notified under the lock: once it is released, Stop may return and free the server.
    if (Clients.empty()) RegistryEmpty.notify_all();
}

std::string THTTPServer::LocalAddresses() {
    char host[256] = "";
    if (::gethostname(host, sizeof host - 1) != 0) return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &found) != 0) return {};
    std::string addresses;
    for (addrinfo* item = found; item; item = item->ai_next) {
        char ip[INET_ADDRSTRLEN] = "";
        ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(item->ai_addr)->sin_addr, ip,
                    sizeof ip);
        std::string text = ip;
        if (text.empty() || text.find(':') != std::string::npos) continue;
        if (("," + addresses + ",").find("," + text + ",") != std::string::npos) continue;
        if (!addresses.empty()) addresses += ',';
        addresses += text;
    }
    ::freeaddrinfo(found);
    return addresses;
}

} // namespace ws::http
