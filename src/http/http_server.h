#pragma once
// The listener: accepts TCP connections and serves each on a thread of its own, which reads
// requests, lets the page callback or the static-file writers answer them, and sends the
// answers, keeping the connection open between requests.
#include "http/byte_source.h"
#include "http/limits.h"
#include "http/request_info.h"
#include "http/request_reader.h"
#include "http/response_info.h"
#include "http/static_files.h"
#include "http/tls.h"
#include "support/event_log.h"
#include "support/result.h"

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
    TClientThread(THTTPServer& server, int socket, std::string peerIP);
    static void* ThreadMain(void* self);
    void Run();
    bool ServeOneRequest(); // false ends the connection
    bool Process();         // false ends the connection
    bool SendAll(std::string_view head, std::string_view body);
    void RefuseTooLarge();
    void EndRequest();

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
    int Port = 1080; // 0 picks a free port: see BoundPort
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
    std::chrono::milliseconds ReceiveTimeout = http_limits::ReceiveTimeout;
    std::chrono::milliseconds RequestHeadDeadline = http_limits::RequestHeadDeadline;
    // The requests whose file parts and raw uploads are saved (the pages that take files);
    // every other request's files are dropped unwritten. Unset: none.
    std::function<bool(const TRequestInfo&)> TakesFiles;
    std::int64_t MaxUploadsTotal = http_limits::MaxUploadsTotal;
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
    TFileCache& FileCache() { return files_; }
    void Log(TEventLevel level, const std::string& message) const;

    // The computer's IPv4 addresses joined by ",".
    static std::string LocalAddresses();

  private:
    friend class TClientThread;
    void Listen(std::stop_token stop);
    void Accept();
    bool Register(TClientThread* client);
    bool IsStationAddress(const std::string& ip) const;
    void Unregister(TClientThread* client);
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

    std::mutex registryLock_;
    std::condition_variable registryEmpty_;
    std::unordered_set<TClientThread*> clients_;
    std::unordered_map<std::string, int> connectionsByAddress_;
    std::vector<std::string> stationAddresses_; // set at start

    std::jthread listener_;
};

} // namespace ws::http
