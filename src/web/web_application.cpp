// TWebServer, the weigh-station web application (web_application.h).
#include "web/web_application.h"

#include "competition/comp_info.h"
#include "competition/current_competition.h"
#include "competition/refresh_after_change.h"
#include "competition/station_hooks.h"
#include "results/standings_hold.h"
#include "scoring/tour_rules.h"
#include "support/event_log.h"
#include "support/program_state.h"
#include "support/settings.h"
#include "support/text_utils.h"
#include "support/translate.h"
#include "support/weigh_device_store.h"
#include "web/layout.h"
#include "web/limits.h"
#include "web/request_context.h"
#include "web/request_guard.h"
#include "web/station_routes.h"
#include "web/weigh_device_pages.h"

#include <exception>

namespace ws {
namespace {

// The page request with what the web application adds: the proof of a station page, and no
// station rights for a request another site sent or that names another host (DNS rebinding).
TPageRequest GuardedPageRequest(const http::TRequestInfo& request,
                                const std::vector<std::string>& params,
                                const std::vector<std::string>& postFields) {
    // MakePageRequest fills the fields from the raw request; the lines after it only take rights
    // away or set the station-page proof.
    TPageRequest page = MakePageRequest(request, params, postFields);
    // A foreign request loses station rights even when it comes from a local address.
    if (page.Foreign) page.IsLocal = false;
    // A foreign request never gets the proof, whatever cookie it carries.
    page.FromStationPage = !page.Foreign && FromStationPage(request);
    return page;
}

// Any exception the handler throws is logged with the route's name and replaced by a short apology
// page, so it does not leave this function.
std::string ApplyHandler(const TRoute& route, const TPageRequest& page, TPageResponse& answer) {
    try {
        return route.Handler(page, answer);
    } catch (const std::exception& e) {
        LogEvent(TEventLevel::Error, "Page " + route.Name + " failed: " + e.what());
    } catch (...) {
        LogEvent(TEventLevel::Error, "Page " + route.Name + " failed");
    }
    // Reached only after a caught exception; a handler that returns normally has its text returned
    // above.
    return "<h3><tl>This page could not be built. Please try again.</tl></h3>";
}

// Only the station's import pages and a weigh-in (its catch photo, from whoever may weigh in)
// take an uploaded file; every other request's file parts are dropped unwritten.
bool TakesFiles(const http::TRequestInfo& request) {
    // Foreign requests and requests without the station-page proof never take files, whatever the
    // document.
    if (IsForeignRequest(request) || !FromStationPage(request)) return false;
    bool local = IsLocalAddress(request.RemoteIP);
    // A weigh-in takes its photo when MayWeighIn allows this reader under the current device
    // settings.
    if (request.Document == "addweight") {
        auto settings = Settings();
        return MayWeighIn(local, IsPairedWeighDevice(request), settings->MANYDEVICES,
                          settings->PAIRDEVICES);
    }
    return (request.Document == "importteamscsv" || request.Document == "importarchivefile") &&
           local;
}

// The variant being built on this connection thread, to be kept once it is finished.
struct TPendingVariant {
    // Active is set only when AnswerFromCache found a cacheable route with no current variant; Key
    // and Stamp say where the answer is stored and from when.
    bool Active = false;
    std::string Key;
    TPageStamp Stamp;
    // The sum of the translators' busy skips when building began. If it has changed by the time
    // the answer is kept, some phrase was skipped and the answer is not cached.
    std::uint64_t BusySkips = 0;
};
// Thread-local, so each connection thread keeps its own pending variant between AnswerFromCache
// and KeepAnswer, and requests on other threads do not mix with it.
thread_local TPendingVariant pendingVariant;

std::uint64_t TranslatorBusySkips() {
    std::uint64_t skips = 0;
    // Both translators are asked; a missing one adds nothing.
    for (const auto& translator : {LanguageTranslator(), TermSetTranslator()})
        if (translator) skips += translator->BusySkips();
    return skips;
}

// The stream overlay is always a kiosk page: streaming software shows it as it comes.
TScreenOptions ScreenOf(const http::TRequestInfo& request) {
    TScreenOptions options = ScreenOptionsOf(SplitParams(request.Params));
    if (request.Document == "overlay") options.Kiosk = true;
    return options;
}

TFrameContext FrameContextFor(const http::TRequestInfo& request) {
    TFrameContext context;
    context.Document = request.Document;
    // Local means a local address and not foreign; a weigh device is looked up only when the
    // reader is not local.
    context.IsLocal = IsLocalAddress(request.RemoteIP) && !IsForeignRequest(request);
    context.WeighDevice = !context.IsLocal && IsPairedWeighDevice(request);
    context.Language = LanguageOf(request);
    context.UserName = CookieValue(request.Cookies, "USERNAME");
    context.CompName = CurrentCompetition()->CompInfo.CompName;
    context.OnlineConnected = OnlineConnected();
    context.Screen = ScreenOf(request);
    context.Settings = *Settings();
    return context;
}

} // namespace

// The device store is opened and the routes are added before the handlers are installed; nothing
// listens until Start.
TWebServer::TWebServer(TWebServerOptions options) : options_(std::move(options)) {
    OpenWeighDeviceStore(options_.Paths.Base + "weighdevices.txt");
    lastTranslationReload_ = std::chrono::steady_clock::now();
    AddRoutes();
    InstallHandlers();
}

// The component is stopped before the final upload work; then each layer's shutdown step runs
// once.
TWebServer::~TWebServer() {
    Stop();
    // The last weigh-ins' upload file is written before the final upload scan.
    if (auto hooks = StationHooks(); hooks->FinishUploadFiles) hooks->FinishUploadFiles();
    for (const auto& step : StationShutdownSteps())
        step();
}

void TWebServer::AddRoutes() {
    for (const auto& table : StationDataRoutes())
        router_.AddDataRoutes(table);
    for (const auto& table : StationPageRoutes())
        router_.AddPageRoutes(table);
    router_.SetDefaultPage(StationDefaultPage());
    // MarkChanging returns the names it found no route for; each of those is logged, and the rest
    // are guarded as changing.
    for (const auto& name : router_.MarkChanging(StationChangingRoutes()))
        LogEvent(TEventLevel::Error, "No route " + name + " to guard as changing");
}

void TWebServer::InstallHandlers() {
    auto& c = component_;
    c.Port = options_.Port;
    c.BindIP = options_.BindIP;
    c.RootDir = options_.Paths.Base;
    c.UploadDir = options_.Paths.Tmp();
    c.StaticDirs = {"html", "pictures", "videos"}; // what the pages link; nothing else is served
    c.TakesFiles = TakesFiles;
    // A paired weigh device weighs in: its requests never queue behind the public readers.
    c.ServedAhead = IsPairedWeighDevice;
    c.ServerTitle = StationTitle;
    c.TimerInterval = web_limits::TimerIntervalSeconds;
    c.TimerEnabled = true;
    c.OnRequest = [this](const std::string& document, const http::TcvxWebServer::TParams& params,
                         http::TRequestInfo& request, http::TResponseInfo& response,
                         bool& handled) {
        HandleData(document, params, request, response, handled);
    };
    c.OnPage = [this](http::TRequestInfo& request, http::TResponseInfo& response,
                      const std::string& document, const std::string& method,
                      const http::TcvxWebServer::TParams& params,
                      std::vector<std::string>& postFields, const std::string&, std::string& body) {
        HandlePage(request, response, document, method, params, postFields, body);
    };
    c.OnHead = [](http::TRequestInfo& request, std::string& text) {
        text = HeadLines(FrameContextFor(request));
    };
    c.OnHeadLinks = [](std::string& text) { text = HeadLinks(); };
    c.OnHeader = [this](http::TRequestInfo& request, std::string& text) {
        text = FrameHeader(request);
    };
    c.OnFooter = [](http::TRequestInfo& request, std::string& text) {
        text = FooterLines(Settings()->MODE, ScreenOf(request).Kiosk);
    };
    c.OnTimer = [this](http::TcvxWebServer&) { TimerRoutine(); };
    // Runs after a request has been answered and pairs with the AnswerFromCache call of that same
    // request.
    c.OnAnswered = [this](http::TRequestInfo&, http::TResponseInfo& response) {
        KeepAnswer(response);
    };
}

TResult TWebServer::Start() {
    // Without a competition file the current competition starts from defaults; with one, its info
    // is read from the file and RefreshAfterChange follows.
    PublishCurrentCompetition({options_.CompFile, options_.CompFile.empty()
                                                      ? CompDefaults()
                                                      : GetCompInfo(options_.CompFile)});
    if (!options_.CompFile.empty()) RefreshAfterChange(options_.CompFile);
    TResult started = component_.Start();
    // The local addresses are taken from the component after it has started.
    SetLocalAddresses(component_.LocalAddresses());
    return started;
}

void TWebServer::Stop() {
    component_.Stop();
}

int TWebServer::BoundPort() const {
    return component_.BoundPort();
}

std::string TWebServer::FrameHeader(http::TRequestInfo& request) const {
    TFrameContext context = FrameContextFor(request);
    auto translator = LanguageTranslator();
    // Built for each page: a language added in the translation editor is offered at once.
    std::vector<std::string> names;
    if (translator) translator->LanguageNames(names);
    std::string header = HeaderLines(context, LanguageSelectorLines(names, DefaultLanguage));
    // The header is translated here because HandlePage translates only the body.
    return translator ? translator->TranslateText(header, context.Language) : header;
}

// Phrases of the competition's term set ("Team" may read "Boat") are replaced first, keeping
// their markers for the language pass.
void TWebServer::TermSetPass(std::string& text) const {
    auto current = CurrentCompetition();
    // With no competition name, the text is left untouched.
    if (current->CompInfo.CompName.empty()) return;
    TTourRules rules(current->CompInfo.GPRules);
    auto terms = TermSetTranslator();
    // An empty or NONE tour term, or a missing term-set translator, also leaves the text
    // untouched.
    if (!terms || rules.tourterm.empty() || rules.tourterm == "NONE") return;
    text = terms->TranslateMarked(text, rules.tourterm);
}

void TWebServer::HandleData(const std::string&, const std::vector<std::string>& params,
                            http::TRequestInfo& request, http::TResponseInfo& response,
                            bool& handled) {
    // Data requests are built with no posted fields.
    TPageRequest page = GuardedPageRequest(request, params, {});
    AddWeighDeviceOf(request, page);
    // A cached variant answers before the routes are searched for the handler. Otherwise
    // pendingVariant may now tell KeepAnswer to store what gets built.
    if (AnswerFromCache(page, request, response)) {
        handled = true;
        return;
    }
    // FindData judges access with the current settings. When no route is found, handled stays
    // false and the content is left as it was.
    if (const TRoute* route = router_.FindData(page, *Settings())) {
        TPageResponse answer;
        response.Content = ApplyHandler(*route, page, answer);
        for (auto& line : answer.Headers)
            response.Headers.push_back(std::move(line));
        if (!answer.ContentType.empty()) response.ContentType = answer.ContentType;
        if (answer.StatusCode != 0) response.StatusCode = answer.StatusCode;
        response.KeepStatus = answer.KeepStatus;
        handled = true;
        // An exact body goes out as a raw stream with status 200 and skips the term-set pass
        // below, so its bytes are not altered.
        if (answer.ExactBody) {
            response.Stream = std::move(response.Content);
            response.Content.clear();
            response.RawBody = true;
            response.StatusCode = 200;
            return;
        }
    }
    // Also reached when no data route was found; the pass then works on whatever content the
    // response already holds.
    TermSetPass(response.Content);
}

bool TWebServer::AnswerFromCache(const TPageRequest& page, const http::TRequestInfo& request,
                                 http::TResponseInfo& response) {
    // Reset first, so a variant left over from an earlier request on this thread is never stored
    // for this one.
    pendingVariant = {};
    // Only GET and HEAD are served from the cache or kept in it, and only while caching is on.
    if (!cachePages_ || (request.Method != "GET" && request.Method != "HEAD")) return false;
    // The header greets a signed-in user by name, and shows a weigh device its weigh menu.
    if (!page.UserName.empty() || !page.WeighDevice.empty()) return false;
    auto settings = Settings();
    const TRoute* data = router_.FindData(page, *settings);
    // A data route wins over a page route of the same name; the key records which kind was found,
    // with data == nullptr true for a page.
    const TRoute* route = data ? data : router_.FindPage(page, *settings);
    if (!route || !route->Cached) return false;
    std::string key = PageVariantKey(page.Document, data == nullptr, page.Language, page.IsLocal,
                                     page.Screen.VariantKey());
    // Held-back standings: the public's answer and the station's live one are other variants.
    if (!SeesLiveStandings(page)) key += "\npublic";
    TPageStamp now = TPageStamp::Now();
    // Find is given the current time, so an entry that is no longer current is not returned.
    if (TCachedAnswerPtr answer = pageCache_.Find(key, now)) {
        // The body comes back already prepared by KeepAnswer, together with its headers and
        // content type.
        response.Prepared = answer->Body;
        response.Headers = answer->Headers;
        response.ContentType = answer->ContentType;
        return true;
    }
    // The stamp is the time before building, and the busy-skip count is taken at the same point.
    pendingVariant = {true, std::move(key), std::move(now), TranslatorBusySkips()};
    return false;
}

void TWebServer::KeepAnswer(http::TResponseInfo& response) {
    // The exchange empties the pending variant, so a second call for the same request does
    // nothing.
    TPendingVariant pending = std::exchange(pendingVariant, {});
    // Nothing is kept when no variant was asked for, when the body is already prepared (a cache
    // hit), or when the content is blank.
    if (!pending.Active || response.Prepared || http::IsBlank(response.Content)) return;
    auto answer = std::make_shared<TCachedAnswer>();
    const std::string type = response.ContentType.empty() ? "text/html" : response.ContentType;
    // Compression is chosen by content type, with text/html assumed when none is set; in that case
    // the stored type stays empty.
    answer->Body = http::PrepareBody(response.Content, http::IsCompressibleType(type));
    answer->Headers = response.Headers;
    answer->ContentType = response.ContentType;
    // This response uses the prepared body even when it is not stored.
    response.Prepared = answer->Body;
    // If a busy translator skipped a phrase during building, the answer stays uncached, so an
    // untranslated page is not served again.
    if (TranslatorBusySkips() != pending.BusySkips) return;
    pageCache_.Store(pending.Key, pending.Stamp, std::move(answer));
}

void TWebServer::HandlePage(http::TRequestInfo& request, http::TResponseInfo& response,
                            const std::string&, const std::string& method,
                            const std::vector<std::string>& params,
                            std::vector<std::string>& postFields, std::string& body) {
    // Only POST fields are decoded; a GET page sees no posted fields.
    std::vector<std::string> posted =
        method == "POST" ? DecodePostedFields(postFields) : std::vector<std::string>{};
    TPageRequest page = GuardedPageRequest(request, params, posted);
    AddWeighDeviceOf(request, page);
    TPageResponse answer;
    // The order is a matching route first, then the pairing page for a remote device that must
    // pair, then the default page; if none applies, the body stays empty.
    if (const TRoute* route = router_.FindPage(page, *Settings())) {
        body = ApplyHandler(*route, page, answer);
    } else if (NeedsPairing(page, *Settings(), router_)) {
        body = ApplyHandler(TRoute{"pairdevice", TAccess::Any, PairingPage}, page, answer);
    } else if (router_.DefaultPage()) {
        body = ApplyHandler(TRoute{"default", TAccess::Any, router_.DefaultPage()}, page, answer);
    }
    for (auto& line : answer.Headers)
        response.Headers.push_back(std::move(line));
    // An empty body is answered by the component's own text, unframed.
    if (body.empty()) return;
    // Every framed page lets the reader's browser prove that what it asks next comes from a
    // station page (cached with the page: the value stays for the program's run).
    response.Headers.push_back(StationPageCookieLine(request.LocalPort));
    TermSetPass(body);
    auto translator = LanguageTranslator();
    // The body is wrapped in the body div, translated when a translator exists and as it is
    // otherwise.
    body = "<div id=\"body\">" +
           (translator ? translator->TranslateText(body, page.Language) : body) + "</div>";
}

void TWebServer::TimerRoutine() {
    auto now = std::chrono::steady_clock::now();
    // The layer steps run on every tick, in the order StationTimerSteps gives them.
    for (const auto& step : StationTimerSteps())
        step();
    // Translators reload only when the interval has passed since the last reload; the first
    // interval counts from construction.
    if (now - lastTranslationReload_ >= web_limits::TranslationReloadInterval) {
        lastTranslationReload_ = now;
        ReloadSharedTranslators();
    }
}

} // namespace ws
