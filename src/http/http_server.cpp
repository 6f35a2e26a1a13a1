// THTTPServer, the listener and its connections (role and threads: http_server.h).
#include "http/http_server.h"

#include "support/file_utils.h"
#include "support/station_addresses.h"
#include "support/station_paths.h"
#include "support/text_utils.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cxxabi.h>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/sendfile.h>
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

// Large request bodies and pages are freed on many connection threads. By default the
// allocator raises its threshold for giving such blocks their own mapping once one is freed,
// after which each thread's pool keeps the freed bodies: a few hundred megabytes that are never
// given back. A fixed threshold returns every large block to the system when it is freed.
void KeepLargeBlocksUnpooled() {
    static std::once_flag once;
    std::call_once(once, [] { ::mallopt(M_MMAP_THRESHOLD, http_limits::UnpooledBlockSize); });
}

std::unique_ptr<TByteSource> NewSource(int socket, TTlsConnection* tls,
                                       std::chrono::milliseconds idleTimeout) {
    if (tls) return std::make_unique<TTlsSource>(*tls, idleTimeout);
    return std::make_unique<TSocketSource>(socket, idleTimeout);
}

} // namespace

// ---- Connection

TClientThread::TClientThread(THTTPServer& server, int socket, std::string peerIP)
    : Server(server), Socket(socket), PeerIP(std::move(peerIP)),
      tls_(server.Tls ? std::make_unique<TTlsConnection>(*server.Tls, socket) : nullptr),
      source_(NewSource(socket, tls_.get(), server.ReceiveTimeout)),
      reader_(*source_, server.RequestHeadDeadline) {
    // The address a device reached the station at, for the application's host checks.
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
        char ip[INET_ADDRSTRLEN] = "";
        ::inet_ntop(AF_INET, &local.sin_addr, ip, sizeof ip);
        LocalIP = ip;
        LocalPort = ntohs(local.sin_port);
    }
}

void* TClientThread::ThreadMain(void* self) {
    auto* client = static_cast<TClientThread*>(self);
    if (client->tls_) {
        // The TLS library writes with write(), which raises SIGPIPE on a closed connection:
        // held back on this thread, so it cannot end the program.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    }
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
        if (tls_ && !tls_->Handshake(std::chrono::steady_clock::now() + Server.RequestHeadDeadline))
            return;
        while (!Server.Stopping() && ServeOneRequest()) {
        }
        if (tls_) tls_->Close();
    } catch (const std::exception& e) {
        Server.Log(TEventLevel::Error,
                   "Connection ended by an error: " + ClassNameOf(e) + " " + e.what());
    } catch (...) {
        Server.Log(TEventLevel::Error, "Connection ended by an unknown error");
    }
}

// However a request ends, the uploads it saved and nobody claimed are deleted, and their
// share of the uploads' cap is given back.
void TClientThread::EndRequest() {
    Request.DiscardUploads();
    Server.uploadBudget_.Give(Request.Uploads.BudgetBytes);
    Request.Uploads.BudgetBytes = 0;
}

void TClientThread::ReleaseRequest() {
    const long long held = Request.MemoryBudgetBytes;
    // Moved out and dropped: clearing a text, or assigning an empty one over it, keeps its
    // buffer, and a large body's would stay with the connection.
    { [[maybe_unused]] TRequestInfo spent = std::move(Request); }
    { [[maybe_unused]] TResponseInfo spent = std::move(Response); }
    Request = TRequestInfo{};
    Response = TResponseInfo{};
    Server.bodyBudget_.Give(held);
}

bool TClientThread::ServeOneRequest() {
    struct TEndGuard {
        TClientThread& Client;
        ~TEndGuard() {
            Client.EndRequest();
            Client.ReleaseRequest();
        }
    } endGuard{*this};
    if (served_++ > 0) {
        // A kept-alive connection between requests: the slot may go to a newcomer meanwhile.
        Server.SetIdle(*this, true, answeredEventStream_);
        const bool more = reader_.WaitForNextRequest();
        if (!Server.SetIdle(*this, false, false) || !more) return false;
    }
    Request.RemoteIP = PeerIP;
    TRequestHead head;
    TBodyOptions options{Server.UploadDir, Server.TakesFiles, &Server.uploadBudget_};
    // The station's own requests never wait behind bodies that other devices hold.
    if (class_ != TPeerClass::Station) options.Memory = &Server.bodyBudget_;
    options.MemoryWait = Server.BodyMemoryWait;
    options.BodyGrace = Server.BodyGrace;
    options.MinBytesPerSecond = Server.MinBodyBytesPerSecond;
    TReadStatus status = ReadRequest(reader_, Request, head, options, [this] {
        return SendAll("HTTP/1.1 100 Continue\r\n\r\n", {});
    });
    if (status == TReadStatus::TooLarge || status == TReadStatus::Busy) {
        EndRequest();
        Refuse(status == TReadStatus::Busy ? 503 : 413);
    }
    if (status != TReadStatus::Ok) return false;
    Request.LocalIP = LocalIP;
    Request.LocalPort = LocalPort;
    if (!Process()) return false;
    EndRequest();

    std::string headLines;
    headLines.reserve(256 + Response.Headers.size() * 64);
    AppendStatusLine(headLines, Request.Protocol, Response.StatusCode);
    std::string_view body = BodyAllowed(Response.StatusCode) ? Response.Body() : std::string_view{};
    if (!Request.Protocol.empty()) {
        if (Response.ContentLength == 0)
            Response.ContentLength = static_cast<long long>(body.size());
        AppendHeaders(headLines, Response, head.Close);
    }
    const bool withBody = Request.Method != "HEAD";
    if (!SendAll(headLines, withBody && !Response.File ? body : std::string_view{})) return false;
    if (withBody && Response.File && BodyAllowed(Response.StatusCode) && !SendFile(*Response.File))
        return false;
    answeredEventStream_ = Response.ContentType == "text/event-stream";
    return !head.Close;
}

// A part of a file, a piece at a time: straight from the page cache to the socket, or through
// a small buffer into a TLS session.
bool TClientThread::SendFile(const TFileBody& file) {
    off_t offset = file.Offset;
    long long left = file.Length;
    std::string buffer;
    while (left > 0) {
        const auto piece = static_cast<std::size_t>(
            std::min<long long>(left, static_cast<long long>(http_limits::FileSendChunk)));
        ssize_t sent = 0;
        if (tls_) {
            buffer.resize(piece);
            sent = ::pread(file.Fd, buffer.data(), piece, offset);
            if (sent > 0 &&
                !tls_->WriteAll(std::string_view(buffer.data(), static_cast<std::size_t>(sent)),
                                http_limits::SendTimeout))
                return false;
            if (sent > 0) offset += sent;
        } else {
            sent = ::sendfile(Socket, file.Fd, &offset, piece);
        }
        if (sent < 0 && errno == EINTR) continue;
        // The file shrank, or the client stopped taking it within the send time-out.
        if (sent <= 0) return false;
        left -= sent;
        if (Server.Stopping()) return false;
    }
    return true;
}

// A body the server will not take (413) or cannot take now (503): the client is told so, and
// the connection ends, since the rest of the body may still be on its way.
void TClientThread::Refuse(int status) {
    Response.Reset();
    Response.StatusCode = status;
    if (status == 503) Response.Headers.push_back("Retry-After: 5");
    std::string answer;
    AppendStatusLine(answer, Request.Protocol.empty() ? "HTTP/1.1" : Request.Protocol, status);
    AppendHeaders(answer, Response, true);
    if (!SendAll(answer, {})) return;
    if (tls_) return; // a TLS session cannot be half closed; the answer is out
    // Closing with unread bytes would reset the connection and could lose the answer before the
    // client reads it: read on for a moment first.
    ::shutdown(Socket, SHUT_WR);
    const auto until = std::chrono::steady_clock::now() + http_limits::RefusalLinger;
    char sink[4096];
    while (std::chrono::steady_clock::now() < until) {
        pollfd ready{Socket, POLLIN, 0};
        if (::poll(&ready, 1, 100) < 0 && errno != EINTR) break;
        if (!(ready.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        ssize_t got = ::recv(Socket, sink, sizeof sink, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) break;
        if (Server.Stopping()) break;
    }
}

TRequestLane::TPass TClientThread::EnterLane() {
    if (class_ == TPeerClass::Station || (Server.ServedAhead && Server.ServedAhead(Request)))
        return {};
    return Server.publicLane_.Enter();
}

bool TClientThread::Process() {
    Response.Reset();
    Request.ParseCookies();
    // Held until the answer is built and encoded; sending it is not worked on in the lane, so a
    // slow reader holds no place.
    TRequestLane::TPass pass = EnterLane();
    if (Server.PagesOnly && Request.Kind != TRequestKind::rkUpload)
        Request.Kind = TRequestKind::rkPage;
    switch (Request.Kind) {
    case TRequestKind::rkImage:
        ServeImage(Request, Response, Server.RootDir, Server.StaticDirs, Server.ImageCache());
        return true;
    case TRequestKind::rkFile:
        if (Server.OnFileRequest) {
            int statusCode = 0;
            std::string text;
            auto path = StaticFilePath(Server.RootDir, Server.StaticDirs, Request.Directory,
                                       Request.Document);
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
        return ServeFile(Request, Response, Server.RootDir, Server.StaticDirs, Server.FileCache());
    case TRequestKind::rkUpload:
        Response.DeleteUpload = true;
        if (Server.OnRequest) Server.OnRequest(*this, Request, Response);
        // Kept only when the handler asks for it; otherwise deleted with the request.
        if (!Response.DeleteUpload) Request.ClaimUpload(Request.UploadedFile);
        break;
    case TRequestKind::rkPage:
        if (Server.OnRequest) Server.OnRequest(*this, Request, Response);
        break;
    }
    WritePage(Response);
    EncodeAnswer(Request, Response);
    Request.PostData.clear();
    Request.PostFields.clear();
    return true;
}

bool TClientThread::SendAll(std::string_view head, std::string_view body) {
    if (tls_)
        return tls_->WriteAll(head, http_limits::SendTimeout) &&
               tls_->WriteAll(body, http_limits::SendTimeout);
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
      images_([this](const std::string& message) { Log(TEventLevel::Error, message); }) {}

THTTPServer::~THTTPServer() {
    Stop();
}

void THTTPServer::Log(TEventLevel level, const std::string& message) const {
    LogEvent(level, LogPrefix + message);
}

TResult THTTPServer::DoStart() {
    if (isActive_) return TResult::Success();
    Log(TEventLevel::Info, "HTTPServer started");
    auto failure = [this](const char* step) {
        int error = errno;
        if (listenSocket_ >= 0) ::close(listenSocket_);
        listenSocket_ = -1;
        // "THTTPSserver" (sic): the station's log and status line show this text, and operators'
        // log watchers match it; keep it.
        return TResult::Failure(TErrorKind::HttpServer,
                                std::string("Error in function DoStart in THTTPSserver: ") + step +
                                    ": sock.LastError = " + std::to_string(error) +
                                    " on port:" + std::to_string(Port));
    };
    listenSocket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenSocket_ < 0) return failure("socket");
    int on = 1;
    ::setsockopt(listenSocket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    linger lingering{1, http_limits::ListenLingerSeconds};
    if (::setsockopt(listenSocket_, SOL_SOCKET, SO_LINGER, &lingering, sizeof lingering) != 0)
        return failure("setLinger");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(Port));
    if (::inet_pton(AF_INET, BindIP.c_str(), &address.sin_addr) != 1) {
        errno = EINVAL;
        return failure("bind");
    }
    if (::bind(listenSocket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return failure("bind");
    if (::listen(listenSocket_, http_limits::ListenBacklog) != 0) return failure("listen");
    socklen_t length = sizeof address;
    ::getsockname(listenSocket_, reinterpret_cast<sockaddr*>(&address), &length);
    bound_ = ntohs(address.sin_port);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) return failure("listen");

    KeepLargeBlocksUnpooled();
    uploadBudget_.SetCapacity(MaxUploadsTotal);
    bodyBudget_.SetCapacity(BodyMemoryBudget);
    publicLane_.SetWidth(PublicRequestsAtOnce);
    stopRequested_ = false;
    isActive_ = true;
    listener_ = std::jthread([this](std::stop_token stop) { Listen(stop); });
    return TResult::Success();
}

void THTTPServer::Stop() {
    isActive_ = false;
    if (listener_.joinable()) {
        listener_.request_stop();
        uint64_t one = 1;
        [[maybe_unused]] auto ignored = ::write(wakeFd_, &one, sizeof one);
        listener_.join();
    }
    if (listenSocket_ >= 0) ::close(listenSocket_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
    listenSocket_ = wakeFd_ = -1;

    // Open connections end now: shutting their sockets down wakes their threads, which then
    // unregister themselves.
    std::unique_lock guard(registryLock_);
    stopRequested_ = true;
    for (TClientThread* client : clients_)
        ::shutdown(client->Socket, SHUT_RDWR);
    registryEmpty_.wait(guard, [this] { return clients_.empty(); });
}

void THTTPServer::Listen(std::stop_token stop) {
    while (!stop.stop_requested() && isActive_) {
        try {
            pollfd waits[2] = {{listenSocket_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
            int ready = ::poll(waits, 2, static_cast<int>(http_limits::AcceptPoll.count()));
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
    int socket =
        ::accept4(listenSocket_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (socket < 0) {
        // Out of descriptors or memory: give the running connections a moment to end.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return;
    }
    if (!isActive_) {
        ::close(socket);
        return;
    }
    int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Accepted sockets inherit the listener's linger: close them in the background instead.
    linger noLinger{0, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
    timeval receive = ToTimeval(ReceiveTimeout), send = ToTimeval(http_limits::SendTimeout);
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

void THTTPServer::MarkTrusted(const std::string& address) {
    std::lock_guard guard(registryLock_);
    const auto now = std::chrono::steady_clock::now();
    for (auto it = trustedUntil_.begin(); it != trustedUntil_.end();)
        it = it->second <= now ? trustedUntil_.erase(it) : std::next(it);
    if (!trustedUntil_.contains(address) &&
        trustedUntil_.size() >= http_limits::MaxTrustedAddresses)
        trustedUntil_.erase(
            std::min_element(trustedUntil_.begin(), trustedUntil_.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; }));
    trustedUntil_[address] = now + http_limits::TrustedAddressLifetime;
}

// Under the registry lock.
TClientThread::TPeerClass THTTPServer::ClassOf(const std::string& address) {
    // The station's own connections are never capped per address and may use the kept slots.
    if (ws::IsStationAddress(address)) return TClientThread::TPeerClass::Station;
    auto trusted = trustedUntil_.find(address);
    if (trusted != trustedUntil_.end() && trusted->second > std::chrono::steady_clock::now())
        return TClientThread::TPeerClass::Trusted;
    return TClientThread::TPeerClass::Other;
}

// Under the registry lock. Each class may use the slots kept for the classes below it.
bool THTTPServer::HasSlot(TClientThread::TPeerClass peer) const {
    int limit = MaxConnections;
    if (peer != TClientThread::TPeerClass::Station) limit -= StationConnections;
    if (peer == TClientThread::TPeerClass::Other) limit -= TrustedConnections;
    return connections_ < limit;
}

// Under the registry lock.
bool THTTPServer::EvictIdle(TClientThread::TPeerClass peer, const std::string* address) {
    const auto now = std::chrono::steady_clock::now();
    TClientThread* longest = nullptr;
    for (TClientThread* client : clients_) {
        if (!client->idle_ || client->evicted_ || client->class_ > peer) continue;
        if (address && client->PeerIP != *address) continue;
        const auto idle = now - client->idleSince_;
        // A live screen's event stream asks again within moments: it is not idle.
        if (idle < EvictableIdle ||
            (client->lastWasEventStream_ && idle < http_limits::EventStreamIdle))
            continue;
        if (!longest || client->idleSince_ < longest->idleSince_) longest = client;
    }
    if (!longest) return false;
    longest->evicted_ = true;
    if (auto entry = connectionsByAddress_.find(longest->PeerIP);
        entry != connectionsByAddress_.end() && --entry->second <= 0)
        connectionsByAddress_.erase(entry);
    --connections_;
    // Wakes its thread, which ends the connection; the descriptor is closed when it unregisters.
    ::shutdown(longest->Socket, SHUT_RDWR);
    if (LogConnections)
        Log(TEventLevel::Info, "Idle connection of " + longest->PeerIP + " closed for a new one");
    return true;
}

bool THTTPServer::SetIdle(TClientThread& client, bool idle, bool eventStream) {
    std::lock_guard guard(registryLock_);
    client.idle_ = idle && !client.evicted_;
    client.lastWasEventStream_ = eventStream;
    if (idle) client.idleSince_ = std::chrono::steady_clock::now();
    return !client.evicted_;
}

// Admits a connection unless it would take one of the slots kept for the station (or for
// trusted devices), or its device already holds its share: so no device can lock the station
// or the others out. When slots run short, idle kept-alive connections make room, the longest
// idle first.
bool THTTPServer::Register(TClientThread* client) {
    std::lock_guard guard(registryLock_);
    if (stopRequested_) return false;
    const auto peer = ClassOf(client->PeerIP);
    if (peer != TClientThread::TPeerClass::Station) {
        auto held = connectionsByAddress_.find(client->PeerIP);
        if (held != connectionsByAddress_.end() && held->second >= MaxConnectionsPerAddress &&
            !EvictIdle(peer, &client->PeerIP))
            return false;
    }
    while (!HasSlot(peer))
        if (!EvictIdle(peer, nullptr)) return false;
    if (peer != TClientThread::TPeerClass::Station) ++connectionsByAddress_[client->PeerIP];
    client->class_ = peer;
    clients_.insert(client);
    ++connections_;
    return true;
}

void THTTPServer::Unregister(TClientThread* client) {
    std::lock_guard guard(registryLock_);
    clients_.erase(client);
    // An evicted connection was uncounted when it was closed.
    if (!client->evicted_) {
        if (auto entry = connectionsByAddress_.find(client->PeerIP);
            entry != connectionsByAddress_.end() && --entry->second <= 0)
            connectionsByAddress_.erase(entry);
        --connections_;
    }
    ::close(client->Socket); // under the lock, so Stop never shuts down a reused descriptor
    delete client;
    // Notified under the lock: once it is released, Stop may return and free the server.
    if (clients_.empty()) registryEmpty_.notify_all();
}

std::string THTTPServer::LocalAddresses() {
    return HostNameAddresses();
}

} // namespace ws::http
