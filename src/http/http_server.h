#pragma once
// The listener: accepts TCP connections and serves each on a thread of its own, which reads
// requests, lets the page callback or the static-file writers answer them, and sends the
// answers, keeping the connection open between requests.
#include "http/body_budget.h"
#include "http/byte_source.h"
#include "http/limits.h"
#include "http/request_info.h"
#include "http/request_lane.h"
#include "http/request_reader.h"
#include "http/response_info.h"
#include "http/static_files.h"
#include "http/tls.h"
#include "support/event_log.h"
#include "support/result.h"
#include "support/station_defaults.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ws::http {

class THTTPServer;

// One accepted connection. It lives on its own thread and frees itself when it ends; the
// server keeps it in a registry so that stopping can close it and wait for it.
class TClientThread {
  public:
    THTTPServer& Server;
    const int Socket;
    const std::string PeerIP;
    std::string LocalIP;
    int LocalPort = 0;
    // Reused for every request of the connection.
    TRequestInfo Request;
    TResponseInfo Response;

  private:
    friend class THTTPServer;
    // Who holds a connection, for the slots it may take and the idle ones it may close.
    enum class TPeerClass { Other = 0, Trusted = 1, Station = 2 };

    TClientThread(THTTPServer& server, int socket, std::string peerIP);
    static void* ThreadMain(void* self);
    void Run();
    bool ServeOneRequest(); // false ends the connection
    bool Process();         // false ends the connection
    // A place in the public lane, or none for a request served ahead of it.
    TRequestLane::TPass EnterLane();
    bool SendAll(std::string_view head, std::string_view body);
    bool SendFile(const TFileBody& file);
    // Refuses the request with status (413, 503) and ends the connection.
    void Refuse(int status);
    void EndRequest();
    // Frees what the request and its answer held, and gives back its share of the bodies'
    // memory budget.
    void ReleaseRequest();

    // Guarded by the server's registry lock.
    TPeerClass class_ = TPeerClass::Other;
    bool idle_ = false;    // waiting for the next request of a kept-alive connection
    bool evicted_ = false; // closed for a new connection; no longer counted
    bool lastWasEventStream_ = false;
    std::chrono::steady_clock::time_point idleSince_;
    // The connection's own thread only.
    int served_ = 0;
    bool answeredEventStream_ = false;

    // Set in TLS mode; the reader then gets its bytes through the session.
    std::unique_ptr<TTlsConnection> tls_;
    std::unique_ptr<TByteSource> source_;
    TRequestReader reader_;
};

class THTTPServer {
  public:
    using TRequestHandler =
        std::function<void(TClientThread& sender, TRequestInfo& request, TResponseInfo& response)>;
    using TFileRequestHandler =
        std::function<void(TClientThread& sender, TRequestInfo& request, const std::string& path,
                           int& statusCode, std::string& text)>;

    THTTPServer();
    ~THTTPServer();
    THTTPServer(const THTTPServer&) = delete;
    THTTPServer& operator=(const THTTPServer&) = delete;

    // Settings; change them only while the server is stopped.
    int Port = DefaultWebPort; // 0 picks a free port: see BoundPort
    std::string BindIP = "0.0.0.0";
    std::string RootDir;   // default: the executable's directory
    std::string UploadDir; // default: the executable's directory + "tmp/"
    std::string LogPrefix; // put before every log line, e.g. "Title: "
    std::atomic<bool> LogConnections{false};
    int MaxConnections = http_limits::MaxConnections;
    // Of MaxConnections, these are kept for the station itself.
    int StationConnections = http_limits::StationConnections;
    // Connections one other device may hold at a time.
    int MaxConnectionsPerAddress = http_limits::MaxConnectionsPerAddress;
    // Of MaxConnections, these are kept for trusted addresses (see MarkTrusted).
    int TrustedConnections = 0;
    std::chrono::milliseconds ReceiveTimeout = http_limits::ReceiveTimeout;
    std::chrono::milliseconds RequestHeadDeadline = http_limits::RequestHeadDeadline;
    std::chrono::milliseconds BodyGrace = http_limits::BodyGracePeriod;
    long long MinBodyBytesPerSecond = http_limits::MinBodyBytesPerSecond;
    std::chrono::milliseconds EvictableIdle = http_limits::EvictableIdle;
    // Bytes of bodies all connections may hold in memory at once, and how long a body waits
    // for room before it is refused with 503.
    long long BodyMemoryBudget = http_limits::BodyMemoryBudget;
    std::chrono::milliseconds BodyMemoryWait = http_limits::BodyMemoryWait;
    // The requests whose file parts and raw uploads are saved (the pages that take files);
    // every other request's files are dropped unwritten. Unset: none.
    std::function<bool(const TRequestInfo&)> TakesFiles;
    std::int64_t MaxUploadsTotal = http_limits::MaxUploadsTotal;
    // Requests worked on at once for the public (0: no limit). The station's own requests and
    // those ServedAhead picks out never wait for a place.
    int PublicRequestsAtOnce = http_limits::PublicRequestsAtOnce;
    // Requests of other devices that pass by the public lane too (paired weigh devices).
    std::function<bool(const TRequestInfo&)> ServedAhead;
    // Directories below RootDir whose files are served ("html", "pictures", ...).
    std::vector<std::string> StaticDirs = DefaultStaticDirs();
    std::size_t ThreadStackSize = http_limits::ConnectionStackSize;
    TRequestHandler OnRequest;
    TFileRequestHandler OnFileRequest;
    // Set: every connection speaks TLS with this context's certificate.
    std::shared_ptr<const TTlsServerContext> Tls;
    // Every request goes to OnRequest, whatever its extension; nothing is served from disk.
    bool PagesOnly = false;

    // Binds and listens, then starts the listener thread. The failure message names the step
    // that failed and the system's error number.
    TResult DoStart();
    // Stops listening, closes every open connection and waits for their threads.
    void Stop();

    bool Active() const { return isActive_; }
    int BoundPort() const { return bound_; }
    int ConnectionCount() const { return connections_; }
    TImageCache& ImageCache() { return images_; }
    // What the uploads of all requests in progress hold now.
    std::int64_t UploadBytesHeld() const { return uploadBudget_.InUse(); }
    // What the bodies of all requests in progress hold of the memory budget now.
    std::int64_t BodyBytesHeld() const { return bodyBudget_.InUse(); }
    // Marks a device as trusted (it logged in with the station password): its connections
    // may use the slots kept by TrustedConnections for a while after the last mark.
    void MarkTrusted(const std::string& address);
    TFileCache& FileCache() { return files_; }
    void Log(TEventLevel level, const std::string& message) const;

    // The IPv4 addresses the computer's host name resolves to, joined by ",": shown to people,
    // never used to decide which connections are the station's.
    static std::string LocalAddresses();

  private:
    friend class TClientThread;
    void Listen(std::stop_token stop);
    void Accept();
    bool Register(TClientThread* client);
    void Unregister(TClientThread* client);
    TClientThread::TPeerClass ClassOf(const std::string& address);
    bool HasSlot(TClientThread::TPeerClass peer) const;
    // Closes the longest-idle kept-alive connection that a newcomer of class peer may displace
    // (of address only, when given); false when there is none.
    bool EvictIdle(TClientThread::TPeerClass peer, const std::string* address);
    // Between two requests of a connection: idle or busy again. False when it was evicted.
    bool SetIdle(TClientThread& client, bool idle, bool eventStream);
    bool Stopping() const { return stopRequested_; }

    std::atomic<bool> isActive_{false};
    std::atomic<bool> stopRequested_{false};
    std::atomic<int> connections_{0};
    int bound_ = 0;
    int listenSocket_ = -1;
    int wakeFd_ = -1;
    TImageCache images_;
    TFileCache files_;
    TUploadBudget uploadBudget_{http_limits::MaxUploadsTotal};
    TBodyBudget bodyBudget_{http_limits::BodyMemoryBudget};
    TRequestLane publicLane_;

    std::mutex registryLock_;
    std::condition_variable registryEmpty_;
    std::unordered_set<TClientThread*> clients_;
    std::unordered_map<std::string, int> connectionsByAddress_;
    std::unordered_map<std::string, std::chrono::steady_clock::time_point> trustedUntil_;

    std::jthread listener_;
};

} // namespace ws::http
