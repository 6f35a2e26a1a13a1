/*
 * Pairs remote weigh devices with the station and lists the waiting and paired devices for the
 * station. A remote device gets a pairing-ticket cookie and a code. The station allows or refuses
 * that code on the weighdevices page, or the device's user types the station password. The
 * device's page polls with plain GETs until its ticket is allowed, and then it receives a
 * long-lived device-token cookie. Later requests carry that token, which AddWeighDeviceOf resolves
 * to a device name through the store, and NeedsPairing sends unpaired remote readers of device
 * pages to the pairing page.
 */
#include "web/weigh_device_pages.h"

#include "html/html_text.h"
#include "support/password_hash.h"
#include "support/text_utils.h"
#include "support/weigh_device_store.h"
#include "web/request_context.h"
#include "web/router.h"

namespace ws {
namespace {

// A year: a paired device stays paired until the station revokes it.
const char* const TokenCookieLife = "31536000";

// Every cookie is HttpOnly, SameSite=Strict and set for the whole site; a Max-Age of 0 with an
// empty value removes it.
std::string CookieLine(const std::string& name, const std::string& value,
                       const std::string& maxAge) {
    return "Set-Cookie: " + name + "=" + value + "; Path=/; Max-Age=" + maxAge +
           "; HttpOnly; SameSite=Strict";
}

// The device asks again after a few seconds, by a plain GET that never posts twice.
std::string AskAgainScript() {
    // Uses location.replace, so the repeated waits do not fill the browser history.
    return "<script>setTimeout(function () { location.replace('pairdevice'); }, 3000);</script>";
}

std::string PasswordForm() {
    return "<form method=\"post\" action=\"pairdevice\" id=\"pairpassword\"><p><tl>A station "
           "without a screen: type the station password to allow this device</tl></p>"
           "<input type=\"password\" name=\"password\" id=\"stationpassword\" "
           "autocomplete=\"off\"> <input type=\"submit\" value=\"<tl>Allow</tl>\"></form>";
}

std::string WaitingPage(const std::string& code, const std::string& notice) {
    return "<h2><tl>Pair this weigh device</tl></h2>" + notice +
           "<p><tl>Show this code at the station, on its Weigh devices page</tl>:</p>"
           "<p id=\"paircode\" style=\"font-size:3em;letter-spacing:0.2em\"><b>" +
           EscapeHTML(code) + "</b></p><p><tl>Waiting for the station</tl>...</p>" +
           PasswordForm() + AskAgainScript();
}

// An empty ticket from the store means pairing could not start, and no cookie is set. The ticket
// cookie lives for an hour.
std::string StartWaiting(const TPageRequest& request, TPageResponse& response,
                         const std::string& notice) {
    TWaitingDevice waiting = WeighDeviceStore()->StartWaiting(request.RemoteIP, request.Browser);
    if (waiting.Ticket.empty())
        return "<h3><tl>The station could not start pairing. Please try again.</tl></h3>";
    response.Headers.push_back(CookieLine(PairingTicketCookie, waiting.Ticket, "3600"));
    return WaitingPage(waiting.Code, notice);
}

// The station password typed on the waiting device; a notice for the page.
std::string TryPassword(const TPageRequest& request) {
    auto store = WeighDeviceStore();
    const std::string& stored = Settings()->LANPASSWORD;
    // With no station password set, nothing is verified and nothing is counted.
    if (stored.empty())
        return "<p class=\"flash\"><tl>The station has no password: allow the device at the "
               "station</tl></p>";
    // Checked before verifying, so an address with no tries left learns nothing about the
    // password.
    if (!store->PasswordTryLeft(request.RemoteIP))
        return "<p class=\"flash\"><tl>Too many wrong passwords. Please wait ten minutes.</tl></p>";
    // An empty return means success: the password was right and the store accepted the ticket, so
    // the following poll finds the ticket allowed.
    if (VerifyPassword(request.Posted("password"), stored) &&
        store->AllowTicket(request.PairingTicket))
        return {};
    // A right password whose ticket the store did not accept is also counted as wrong.
    store->CountWrongPassword(request.RemoteIP);
    return "<p class=\"flash\"><tl>Wrong password</tl></p>";
}

std::string PairedPage(const std::string& name) {
    return "<h2 id=\"paired\"><tl>This device may weigh in</tl>: " + EscapeHTML(name) +
           "</h2><p><a href=\"getweighstation\"><tl>Weigh Fish</tl></a></p>";
}

std::string Row(const std::vector<std::string>& cells) {
    std::string html = "<tr>";
    for (const auto& cell : cells)
        html += "<td>" + cell + "</td>";
    return html + "</tr>";
}

// Each button is its own small form that posts one name with its escaped value to weighdevices.
std::string ActionButton(const std::string& name, const std::string& value,
                         const std::string& caption) {
    return "<form method=\"post\" action=\"weighdevices\" style=\"display:inline\"><button "
           "type=\"submit\" name=\"" +
           name + "\" value=\"" + EscapeHTML(value) + "\"><tl>" + caption + "</tl></button></form>";
}

std::string WaitingTable() {
    auto waiting = WeighDeviceStore()->Waiting();
    std::string html = "<h3><tl>Waiting devices</tl></h3>";
    if (waiting.empty()) return html + "<p id=\"nowaiting\"><tl>No device is waiting</tl></p>";
    html += "<table id=\"waitingdevices\"><tr><th><tl>Code</tl></th><th><tl>Address</tl></th>"
            "<th><tl>Browser</tl></th><th></th></tr>";
    for (const auto& w : waiting) {
        // Only a waiting device gets buttons; allowed and refused devices just show their state.
        std::string state =
            w.State == TPairingState::Waiting
                ? ActionButton("allow", w.Code, "Allow") + ActionButton("refuse", w.Code, "Refuse")
            : w.State == TPairingState::Allowed ? "<tl>Allowed</tl>"
                                                : "<tl>Refused</tl>";
        html += Row({"<b>" + EscapeHTML(w.Code) + "</b>", EscapeHTML(w.Address),
                     EscapeHTML(w.Browser), state});
    }
    return html + "</table>";
}

std::string PairedTable() {
    auto devices = WeighDeviceStore()->Devices();
    std::string html = "<h3><tl>Paired weigh devices</tl></h3>";
    if (devices.empty()) return html + "<p><tl>No device is paired</tl></p>";
    html += "<table id=\"paireddevices\"><tr><th><tl>Device</tl></th><th><tl>Address</tl></th>"
            "<th><tl>Browser</tl></th><th><tl>Paired</tl></th><th><tl>Last use</tl></th><th>"
            "</th></tr>";
    for (const auto& d : devices)
        html += Row({EscapeHTML(d.Name), EscapeHTML(d.Address), EscapeHTML(d.Browser),
                     EscapeHTML(d.PairedAt), EscapeHTML(d.LastUse),
                     ActionButton("revoke", d.Name, "Revoke")});
    return html + "</table>";
}

} // namespace

// The device name is looked up only for a non-empty token; the ticket and the browser are copied
// as they come, possibly empty.
void AddWeighDeviceOf(const http::TRequestInfo& request, TPageRequest& page) {
    std::string token = CookieValue(request.Cookies, WeighDeviceCookie);
    if (!token.empty()) page.WeighDevice = WeighDeviceStore()->DeviceOf(token);
    page.PairingTicket = CookieValue(request.Cookies, PairingTicketCookie);
    page.Browser = std::string(request.Header("USER-AGENT"));
}

bool IsPairedWeighDevice(const http::TRequestInfo& request) {
    std::string token = CookieValue(request.Cookies, WeighDeviceCookie);
    // A token the store does not know gives an empty name, and so false.
    return !token.empty() && !WeighDeviceStore()->DeviceOf(token).empty();
}

bool NeedsPairing(const TPageRequest& page, const TSettings& settings, const TRouter& router) {
    // Only remote, non-foreign readers that are not yet paired are asked to pair, and only while
    // both multiple devices and pairing are on.
    if (page.IsLocal || page.Foreign || !page.WeighDevice.empty() || !settings.MANYDEVICES ||
        !settings.PAIRDEVICES)
        return false;
    // The route is looked up as if from the station, so a page that a remote reader may not open
    // is still found. Only LocalOrDevices pages lead to pairing; any other page falls through to
    // the default page.
    TPageRequest asStation = page;
    asStation.IsLocal = true;
    const TRoute* route = router.FindPage(asStation, settings);
    return route && route->Access == TAccess::LocalOrDevices;
}

std::string PairingPage(const TPageRequest& request, TPageResponse& response) {
    auto settings = Settings();
    // A paired device sees its name and the weigh-in link, whatever it posted.
    if (!request.WeighDevice.empty()) return PairedPage(request.WeighDevice);
    if (request.IsLocal || !settings->MANYDEVICES || !settings->PAIRDEVICES)
        return "<h2><tl>This device needs no pairing</tl></h2><p><a href=\"getweighstation\">"
               "<tl>Weigh Fish</tl></a></p>";
    std::string notice;
    // Posts from foreign requests are ignored. The again field restarts pairing with a fresh
    // ticket, and the password field sets a notice.
    if (request.Method == "POST" && !request.Foreign) {
        if (request.HasPosted("again")) return StartWaiting(request, response, "");
        if (request.HasPosted("password")) notice = TryPassword(request);
    }
    // Without a ticket cookie the store is not asked, and a default poll result goes to the
    // switch.
    TPairingPoll poll = request.PairingTicket.empty()
                            ? TPairingPoll{}
                            : WeighDeviceStore()->Poll(request.PairingTicket);
    switch (poll.State) {
    case TPairingState::Allowed:
        // When allowed, the device-token cookie is set for a year and the ticket cookie is
        // cleared; the page then moves to weighing after a second.
        response.Headers.push_back(CookieLine(WeighDeviceCookie, poll.Token, TokenCookieLife));
        response.Headers.push_back(CookieLine(PairingTicketCookie, "", "0"));
        return PairedPage("Device " + poll.Code) +
               "<script>setTimeout(function () { location.replace('getweighstation'); }, "
               "1000);</script>";
    // When refused, the page offers only the Ask again button, which posts again to get a new
    // ticket.
    case TPairingState::Refused:
        return "<h2 id=\"refused\"><tl>The station refused this device</tl></h2>"
               "<form method=\"post\" action=\"pairdevice\"><button type=\"submit\" "
               "name=\"again\" value=\"1\"><tl>Ask again</tl></button></form>";
    case TPairingState::Waiting:
        return WaitingPage(poll.Code, notice);
    case TPairingState::Unknown:
        break;
    }
    // An unknown ticket starts a new wait, keeping any password notice.
    return StartWaiting(request, response, notice);
}

std::string WeighDevicesPage(const TPageRequest& request, TPageResponse&) {
    auto store = WeighDeviceStore();
    // Decisions arrive only by POST. Allow and refuse take the code trimmed, while revoke takes
    // the device name exactly as posted.
    if (request.Method == "POST") {
        if (request.HasPosted("allow")) store->Decide(Trim(request.Posted("allow")), true);
        if (request.HasPosted("refuse")) store->Decide(Trim(request.Posted("refuse")), false);
        if (request.HasPosted("revoke")) store->Revoke(request.Posted("revoke"));
    }
    auto settings = Settings();
    std::string html = "<h2><tl>Weigh devices</tl></h2>";
    if (!settings->MANYDEVICES || !settings->PAIRDEVICES)
        html += "<p class=\"flash\"><tl>Pairing is off: with multiple weigh devices allowed "
                "and pairing on (Setup), only the devices allowed here may weigh in</tl></p>";
    html += "<p><tl>A device that opens the weigh station page shows a code. Allow it here when "
            "the code is the one on the device</tl>.</p>";
    // A plain GET afterwards, so a reload never posts a decision twice; while none waits the
    // page looks again every few seconds.
    bool noneWaiting = store->Waiting().empty();
    return html + WaitingTable() + PairedTable() +
           "<script>history.replaceState(null, '', 'weighdevices');" +
           (noneWaiting ? "setTimeout(function () { location.replace('weighdevices'); }, 5000);"
                        : "") +
           "</script>";
}

std::vector<TRoute> WeighDevicePageRoutes() {
    // The pairing page is open to any reader, the device list only to the station.
    return {
        TRoute{"pairdevice", TAccess::Any, PairingPage},
        TRoute{"weighdevices", TAccess::Local, WeighDevicesPage},
    };
}

} // namespace ws
