#pragma once
// The weigh-station web application: owns the web-server component, routes every data and page
// request by name and access class, frames pages, and runs the periodic timer routine.
#include "http/web_server.h"
#include "support/page_request.h"
#include "support/result.h"
#include "support/station_defaults.h"
#include "support/station_paths.h"
#include "web/limits.h"
#include "web/page_cache.h"
#include "web/router.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace ws {

struct TWebServerOptions {
    int Port = DefaultWebPort; // 0 picks a free port (tests)
    TStationPaths Paths = *StationPaths();
    std::string CompFile; // the competition that was current before a restart
    std::string BindIP = "0.0.0.0";
};

class TWebServer {
  public:
    explicit TWebServer(TWebServerOptions options);
    ~TWebServer();
    TWebServer(const TWebServer&) = delete;
    TWebServer& operator=(const TWebServer&) = delete;

    // Starts the component; the text of a failure is the status message.
    TResult Start();
    void Stop();

    int BoundPort() const;
    // Cached answers are on by default; off, every answer is built as it was before caching.
    void SetPageCaching(bool on) { cachePages_ = on; }
    const TPageCache& PageCache() const { return pageCache_; }
    const TRouter& Router() const { return router_; }
    // The timer routine (every 16 seconds on the component's timer thread).
    void TimerRoutine();

    // Data router and page router, as installed in the component.
    void HandleData(const std::string& document, const std::vector<std::string>& params,
                    http::TRequestInfo& request, http::TResponseInfo& response, bool& handled);
    void HandlePage(http::TRequestInfo& request, http::TResponseInfo& response,
                    const std::string& document, const std::string& method,
                    const std::vector<std::string>& params, std::vector<std::string>& postFields,
                    std::string& body);

  private:
    void InstallHandlers();
    void AddRoutes();
    std::string FrameHeader(http::TRequestInfo& request) const;
    // Replaces the competition's term-set phrases in place (untouched when it has none).
    void TermSetPass(std::string& text) const;
    // A cached variant for the request when one is current (true); otherwise remembers that
    // the answer about to be built is to be kept.
    bool AnswerFromCache(const TPageRequest& page, const http::TRequestInfo& request,
                         http::TResponseInfo& response);
    // Keeps the finished answer when AnswerFromCache asked for it and no phrase of it was left
    // untranslated.
    void KeepAnswer(http::TResponseInfo& response);

    TWebServerOptions options_;
    TRouter router_;
    std::chrono::steady_clock::time_point lastTranslationReload_;
    TPageCache pageCache_{web_limits::PageCacheBytes};
    std::atomic<bool> cachePages_{true};
    http::TcvxWebServer component_;
};

} // namespace ws
