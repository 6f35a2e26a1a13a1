#pragma once
// What a page builder knows of the request that asked for its page: the router fills it, the
// builders in the feature layers read it. Builders never see the HTTP records themselves.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ws {

// How a public screen asked to be shown. "kiosk" (or kiosk=1) drops menu, header and footer and
// hides the pointer, for a screen nobody touches; scroll=1 or scroll=0 turns the crawl of long
// lists on or off for this screen only.
struct TScreenOptions {
    bool Kiosk = false;
    std::optional<bool> Scroll;

    // Whether long lists crawl: the screen's own choice, else the station's setting on kiosk
    // screens only (a phone never crawls unless asked to).
    bool Scrolls(bool stationSetting) const;
    // What tells apart the variants of one page in the page cache; empty without options.
    std::string VariantKey() const;
    // The options as query items ("kiosk=1&scroll=0"), to carry them to the screen's own links.
    std::string Query() const;
};
TScreenOptions ScreenOptionsOf(const std::vector<std::string>& params);

struct TPageRequest {
    std::string Document;                // page name
    std::string Method;                  // "GET", "POST", ...
    std::vector<std::string> Params;     // query items, split at "&" or else at "|"
    std::vector<std::string> PostFields; // posted name=value entries, decoded once
    std::string RemoteIP;
    bool IsLocal = false;
    // Sent by another site's page or to a host name not the station's: never gets the rights
    // of the station or of the devices.
    bool Foreign = false;
    // Shown to come from one of the station's own pages (its forms, links and scripts).
    bool FromStationPage = false;
    std::string Language = "ENGLISH_ZA";
    std::string SessionId;
    std::string UserName;
    std::string UploadedFile; // a raw upload saved in the tmp directory, or empty
    // Every file part of a multipart body that was saved (only for requests that take files).
    std::vector<std::string> SavedFiles;
    // The paired weigh device that sent it ("Device 123456"), empty for any other sender.
    std::string WeighDevice;
    // The ticket cookie of a device waiting to be paired, empty when it holds none.
    std::string PairingTicket;
    std::string Browser; // the User-Agent line, as the station lists a waiting device
    TScreenOptions Screen;

    // The first query item, empty when there is none.
    std::string FirstParam() const;
    // Value of the query item "name=value" (name without regard to case); empty when absent.
    std::string Param(const std::string& name) const;
    bool HasParam(const std::string& name) const;
    // Value of the posted field with that name (without regard to case); empty when absent.
    std::string Posted(const std::string& name) const;
    bool HasPosted(const std::string& name) const;
};

// What a page or data handler may add to the answer besides its body.
struct TPageResponse {
    std::vector<std::string> Headers; // extra header lines, e.g. "Set-Cookie: LANG=X;"
    std::string ContentType;          // empty: text/html
    int StatusCode = 0;               // 0 leaves the status the server set (404 for no content)
    bool KeepStatus = false;          // StatusCode is sent even with content (else 200)
    // The body is exact bytes (a PDF, a zip): sent as it is, never translated nor given CR LF
    // line ends. Data routes only.
    bool ExactBody = false;
};

// Who may reach a page: every client, the station itself, or the station and the weigh devices:
// with the MANYDEVICES setting the devices the station paired (PAIRDEVICES, the default), or any
// device on the network (PAIRDEVICES off).
enum class TAccess { Any, Local, LocalOrDevices };

// Whether a sender may weigh in (the LocalOrDevices class).
bool MayWeighIn(bool isLocal, bool pairedDevice, bool manyDevices, bool pairDevices);
// What the audit trail names as the sender: its address, and the weigh device when paired.
std::string AuditSender(const TPageRequest& request);

// Builds a page body (page routes: framed and translated by the router) or a complete answer
// (data routes: sent as returned, even when empty).
using TPageHandler = std::function<std::string(const TPageRequest&, TPageResponse&)>;

// One name the router answers. Each feature layer exports its table of routes.
struct TRoute {
    std::string Name;
    TAccess Access = TAccess::Any;
    TPageHandler Handler;
    bool NeedsParam = false; // only with at least one query item
    // The answer depends on nothing of the request but the page name, the reader's language and
    // whether it comes from the station itself; it changes only with the published state.
    bool Cached = false;
    // Changes something even when asked for with GET: answered with the access class only to a
    // request from one of the station's own pages. Every POST is treated so.
    bool Changes = false;
};

// Splits a query string at "&" when it holds one, otherwise at "|".
std::vector<std::string> SplitParams(const std::string& params);
// Value of "name=value" in a list of such entries, name without regard to case.
bool FindNamedValue(const std::vector<std::string>& entries, const std::string& name,
                    std::string& value);

} // namespace ws
