/*
 * Runs the web-server component around a THTTPServer. Start copies the settings into a new
 * listener and routes its page callback to HandleRequest. HandleRequest answers through OnRequest
 * or through BuildPage, which frames the page handlers' pieces in the HTML skeleton. timerLock_
 * guards lastFiring_ and each timer routine, so Stop can wait for a routine that is running. The
 * destructor runs Stop before the timer thread ends.
 */
#include "http/web_server.h"

#include "support/event_log.h"
#include "support/page_request.h"
#include "support/station_paths.h"

#include <algorithm>
#include <exception>

namespace ws::http {

TcvxWebServer::TcvxWebServer()
    : started_(std::chrono::system_clock::now()), lastFiring_(std::chrono::steady_clock::now()),
      timer_(1) {
    timer_.SetOnTimer([this] { TimerRoutine(); });
}

TcvxWebServer::~TcvxWebServer() {
    Stop();
    timer_.Stop();
}

int TcvxWebServer::BoundPort() const {
    return server_ ? server_->BoundPort() : 0;
}

void TcvxWebServer::Log(const std::string& message, TEventLevel level) const {
    if (!Verbose && level != TEventLevel::Error) return;
    LogEvent(level, ServerTitle + ": " + message);
}

TResult TcvxWebServer::Start() {
    if (isActive_) return TResult::Success();
    if (OnBeforeStart) OnBeforeStart(*this);
    // RootDir is filled in here and keeps that value after Stop.
    if (RootDir.empty()) RootDir = StationPaths()->Base;
    addresses_ = THTTPServer::LocalAddresses();
    // Set before the listener starts, so a start that fails still leaves the component active.
    isActive_ = true;

    server_ = std::make_unique<THTTPServer>();
    server_->OnRequest = [this](TClientThread&, TRequestInfo& request, TResponseInfo& response) {
        HandleRequest(request, response);
    };
    server_->Port = Port;
    server_->LogConnections = LogConnections;
    if (OnFileRequest) server_->OnFileRequest = OnFileRequest;
    server_->BindIP = BindIP;
    server_->RootDir = RootDir;
    if (!UploadDir.empty()) server_->UploadDir = UploadDir;
    server_->LogPrefix = ServerTitle + ": ";
    server_->StaticDirs = StaticDirs;
    server_->MaxConnections = MaxConnections;
    server_->StationConnections = StationConnections;
    server_->MaxConnectionsPerAddress = MaxConnectionsPerAddress;
    server_->ReceiveTimeout = ReceiveTimeout;
    server_->RequestHeadDeadline = RequestHeadDeadline;
    server_->TakesFiles = TakesFiles;
    server_->ServedAhead = ServedAhead;
    server_->MaxUploadsTotal = MaxUploadsTotal;
    server_->ThreadStackSize = ThreadStackSize;
    if (auto started = server_->DoStart(); !started) return started;

    {
        std::lock_guard guard(timerLock_);
        // Reset under the lock, so the first OnTimer comes one interval after the start, not after
        // the construction.
        lastFiring_ = std::chrono::steady_clock::now();
    }
    started_ = std::chrono::system_clock::now();
    timer_.Enabled = true;
    // Logged at Error level so it is written even when Verbose is off.
    Log("#### SERVER STARTED #### Listening on Port:" + std::to_string(server_->BoundPort()),
        TEventLevel::Error);
    return TResult::Success();
}

void TcvxWebServer::Stop() {
    if (!isActive_) return;
    Log("#### WEB SERVER STOPPED ####", TEventLevel::Error);
    isActive_ = false;
    timer_.Enabled = false;
    if (server_) {
        server_->LogConnections = false;
        server_->Stop();
        server_.reset();
    }
    if (OnAfterStop) OnAfterStop(*this);
    // Waits for a timer routine in progress; it saw the component stopped and leaves the
    // timer disabled.
    std::lock_guard guard(timerLock_);
    timer_.Enabled = false;
}

std::chrono::steady_clock::time_point TcvxWebServer::LastTimerFiring() {
    std::lock_guard guard(timerLock_);
    return lastFiring_;
}

void TcvxWebServer::TimerRoutine() {
    std::lock_guard guard(timerLock_);
    if (!isActive_) return;
    // Disabled while the routine runs, so firings cannot pile up behind a slow OnTimer.
    timer_.Enabled = false;
    auto now = std::chrono::steady_clock::now();
    // Whole seconds, compared strictly: with TimerInterval 1, 1.9 s gives 1 and does not fire, 2.0
    // s gives 2 and fires.
    auto wholeSeconds = std::chrono::duration_cast<std::chrono::seconds>(now - lastFiring_).count();
    if (wholeSeconds > TimerInterval) {
        // Updated only once the interval has passed, whether or not OnTimer is set and enabled.
        lastFiring_ = now;
        if (OnTimer && TimerEnabled) {
            // A failing routine is logged and the timer is still re-enabled below.
            try {
                OnTimer(*this);
            } catch (const std::exception& e) {
                Log(std::string("Timer routine failed: ") + e.what(), TEventLevel::Error);
            } catch (...) {
                Log("Timer routine failed", TEventLevel::Error);
            }
        }
    }
    // Once Stop has cleared isActive_, the timer stays disabled.
    if (isActive_) timer_.Enabled = true;
}

TcvxWebServer::TParams TcvxWebServer::SplitParams(std::string_view params) {
    return ws::SplitParams(std::string(params));
}

void TcvxWebServer::HandleRequest(TRequestInfo& request, TResponseInfo& response) {
    // A 404 with the text Not ready; OnAnswered is not called for it.
    if (!Ready) {
        response.StatusCode = 404;
        response.Content = NotReadyText;
        return;
    }
    const TParams params = SplitParams(request.Params);
    if (OnRequest) {
        bool handled = false;
        OnRequest(request.Document, params, request, response, handled);
        if (handled) {
            if (OnAnswered) OnAnswered(request, response);
            return;
        }
    }
    BuildPage(request, response, params);
    if (OnAnswered) OnAnswered(request, response);
}

void TcvxWebServer::BuildPage(TRequestInfo& request, TResponseInfo& response,
                              const TParams& params) {

    // The body is built in the response's Stream, which the page writer fills afterwards:
    // reusing the connection's buffer spares an allocation of the page's size per request.
    std::string& body = response.Stream;
    body.clear();
    // The body goes in Stream, so no earlier shared stream is left on the response.
    response.SharedStream.reset();
    if (OnPage) {
        std::vector<std::string> postFields = request.PostFields;
        // Only the last field loses a trailing CRLF: "x=1\r\n" becomes "x=1".
        if (!postFields.empty() && postFields.back().ends_with("\r\n"))
            postFields.back().resize(postFields.back().size() - 2);
        OnPage(request, response, request.Document, request.Method, params, postFields,
               request.PostData, body);
    }
    if (body.empty()) {
        // An empty body gives the fixed text alone, without the skeleton; the status code is left
        // as it was.
        response.Content = NoPageText;
        return;
    }

    // The body comes first so that its handler can leave state for the other pieces.
    std::string head, header, headLinks, footer, afterBody;
    if (OnHead) OnHead(request, head);
    if (OnHeadLinks) OnHeadLinks(headLinks);
    if (OnHeader) OnHeader(request, header);
    if (OnFooter) OnFooter(request, footer);
    if (OnAfterBody) OnAfterBody(afterBody);

    static constexpr std::string_view top =
        "<!DOCTYPE html>\r\n<html class=\"no-js\" lang=\"en\">\r\n<head>\r\n";
    std::string& page = response.Content;
    page.clear();
    // The fixed tags after top take 37 bytes, so 64 extra covers them and the page needs a single
    // allocation.
    page.reserve(top.size() + head.size() + headLinks.size() + header.size() + body.size() +
                 footer.size() + afterBody.size() + 64);
    page.append(top).append(head).append(headLinks).append("</head>\r\n<body>\r\n");
    page.append(header).append(body).append(footer).append("\r\n</body>\r\n");
    page.append(afterBody).append("\r\n</html>");
}

} // namespace ws::http
