#pragma once
// The web-server component: owns a listener while active, hands each page request to the
// application's handlers, frames the page body in the HTML skeleton, logs its start and stop,
// and calls the application's timer routine periodically.
#include "http/http_server.h"
#include "support/event_log.h"
#include "support/result.h"
#include "support/sec_timer_thread.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ws::http {

class TcvxWebServer {
  public:
    using TParams = std::vector<std::string>;
    // Answers a request completely when it sets handled.
    using TDataHandler =
        std::function<void(const std::string& document, const TParams& params,
                           TRequestInfo& request, TResponseInfo& response, bool& handled)>;
    // A piece of the page that depends on the request (head, header, footer).
    using TRequestTextHandler = std::function<void(TRequestInfo& request, std::string& text)>;
    // A fixed piece of the page (head links, after the body).
    using TTextHandler = std::function<void(std::string& text)>;
    // The page body. postFields is the component's copy of the request's posted fields.
    using TPageHandler = std::function<void(
        TRequestInfo& request, TResponseInfo& response, const std::string& document,
        const std::string& method, const TParams& params, std::vector<std::string>& postFields,
        const std::string& postData, std::string& body)>;
    using TNotifyHandler = std::function<void(TcvxWebServer& sender)>;

    static constexpr std::string_view NoPageText =
        " You should write page handlers to create the data";
    static constexpr std::string_view NotReadyText = "Not ready";

    TcvxWebServer();
    ~TcvxWebServer();
    TcvxWebServer(const TcvxWebServer&) = delete;
    TcvxWebServer& operator=(const TcvxWebServer&) = delete;

    // Settings, read at Start.
    int Port = 80;
    std::string BindIP = "0.0.0.0";
    std::string RootDir;   // empty: the executable's directory, set at Start
    std::string UploadDir; // empty: the executable's directory + "tmp/"
    std::string ServerTitle = "Corvane Rizuzavu HTTP server";
    bool Verbose = false;
    bool LogConnections = false;
    // Directories below RootDir whose files are served.
    std::vector<std::string> StaticDirs = DefaultStaticDirs();
    int MaxConnections = http_limits::MaxConnections;
    int StationConnections = http_limits::StationConnections;
    int MaxConnectionsPerAddress = http_limits::MaxConnectionsPerAddress;
    std::chrono::milliseconds ReceiveTimeout = http_limits::ReceiveTimeout;
    std::chrono::milliseconds RequestHeadDeadline = http_limits::RequestHeadDeadline;
    // The requests whose files are saved; unset: none (see THTTPServer).
    std::function<bool(const TRequestInfo&)> TakesFiles;
    // Requests of other devices served ahead of the public readers (see THTTPServer).
    std::function<bool(const TRequestInfo&)> ServedAhead;
    std::int64_t MaxUploadsTotal = http_limits::MaxUploadsTotal;
    std::size_t ThreadStackSize = http_limits::ConnectionStackSize;
    // Read while running.
    std::atomic<bool> Ready{true};
    std::atomic<int> TimerInterval{1};
    std::atomic<bool> TimerEnabled{false};

    TDataHandler OnRequest;
    TRequestTextHandler OnHead;
    TTextHandler OnHeadLinks;
    TRequestTextHandler OnHeader;
    TPageHandler OnPage;
    TRequestTextHandler OnFooter;
    TTextHandler OnAfterBody;
    TNotifyHandler OnTimer;
    TNotifyHandler OnBeforeStart;
    TNotifyHandler OnAfterStop;
    THTTPServer::TFileRequestHandler OnFileRequest;
    // Called with the finished answer of every page request that got past the ready check,
    // before the page writer sends it.
    std::function<void(TRequestInfo& request, TResponseInfo& response)> OnAnswered;

    // Does nothing when active. A listener that cannot start gives its error; the component
    // then counts as active until Stop.
    TResult Start();
    // Does nothing unless active; returns when no timer routine runs any more. Never call it
    // from a handler.
    void Stop();

    bool Active() const { return isActive_; }
    std::string LocalAddresses() const { return addresses_; }
    std::chrono::system_clock::time_point StartTime() const { return started_; }
    // The port the listener is bound to (differs from Port when Port is 0); 0 when stopped.
    int BoundPort() const;
    THTTPServer* Listener() { return server_.get(); }
    // When the timer last fired, whether or not OnTimer was called then.
    std::chrono::steady_clock::time_point LastTimerFiring();

    // Writes ServerTitle + ": " + message to the event log when Verbose is set or it is an error.
    void Log(const std::string& message, TEventLevel level) const;

    // The page callback of the listener; runs on the request's connection thread.
    void HandleRequest(TRequestInfo& request, TResponseInfo& response);
    // The query split at "&" when it holds one, otherwise at "|".
    static TParams SplitParams(std::string_view params);

  private:
    void TimerRoutine();
    // The page of a request OnRequest did not answer: the body handlers framed in the skeleton.
    void BuildPage(TRequestInfo& request, TResponseInfo& response, const TParams& params);

    std::atomic<bool> isActive_{false};
    std::string addresses_;
    std::chrono::system_clock::time_point started_;
    std::unique_ptr<THTTPServer> server_;

    std::mutex timerLock_; // held while the timer routine runs
    std::chrono::steady_clock::time_point lastFiring_;
    TSecTimerThread timer_; // last: its thread ends before the members it uses
};

} // namespace ws::http
