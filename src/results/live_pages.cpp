/*
 * Builds the HTML and inline scripts of the public display pages: the dashboard, mini dashboard,
 * scale, overlay, team profile, clock and weight panels. Panel contents come from a TDashboard.
 * Most pages end with an EventSourceScript that opens one event stream per panel and puts each
 * message into the element with the paired id, so ids in the markup and in the stream list must
 * match. The clock, weight and polled profile pages use timed requests instead. The time helpers
 * work in local time and turn an end time like "17:30" into the countdown text.
 */
#include "results/live_pages.h"

#include "html/html_text.h"
#include "html/layout_pieces.h"
#include "results/limits.h"
#include "results/results_report.h"
#include "support/number_text.h"
#include "support/text_utils.h"

#include <algorithm>

#include <cstdio>
#include <ctime>
#include <vector>

namespace ws {
namespace {

// Column captions of an event-fed panel, kept outside the element its stream replaces; the
// panel's class gives caption and table the same column widths.
std::string Captions(const std::vector<const char*>& columns) {
    // Without columns there is no caption table, as for the scale information panel.
    if (columns.empty()) return "";
    std::string html = "<table class=\"panelcaption\"><tr>";
    for (const char* column : columns)
        html += std::string("<th>") +
                (std::string(column) == "#" ? "#" : "<tl>" + std::string(column) + "</tl>") +
                "</th>";
    return html + "</tr></table>";
}

std::string PanelClass(const std::vector<const char*>& columns) {
    // Three columns give "dashpanel cols3"; caption table and content sit under the same class,
    // which keeps their column widths equal.
    return "dashpanel cols" + std::to_string(columns.size());
}

std::string Panel(const std::string& title, const std::string& id, const std::string& content,
                  const std::vector<const char*>& columns = {}) {
    // Only the inner div with the id holds content, so a stream message replacing it leaves the
    // title and captions in place.
    return "<div class=\"" + PanelClass(columns) + "\"><div class=\"topheader\"><tl>" + title +
           "</tl></div>" + Captions(columns) + "<div id=\"" + id + "\">" + content + "</div></div>";
}

std::string EverybodyPanel(const TDashboard& dashboard, bool autoScroll, int scrollDelay,
                           const std::string& notScrolling,
                           const std::vector<const char*>& columns = {}) {
    std::string heading = "<div class=\"topheader\"><tl>Everybody</tl></div>" + Captions(columns);
    std::string open = "<div class=\"" + PanelClass(columns) + "\">";
    // The scrolling branch always shows dashboard.Everybody inside the marquee; the other branch
    // shows notScrolling, which the caller chooses.
    if (autoScroll)
        return open + heading +
               Marquee(true, scrollDelay,
                       "<div id=\"everybody\">" + dashboard.Everybody + "</div>") +
               "</div>";
    return open + heading + "<div id=\"everybody\"> " + notScrolling + "</div></div>";
}

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    // Lines are separated by CR LF with no line end after the last one.
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\r\n" : "") + lines[i];
    return text;
}

std::tm LocalTime(TDisplayClock::time_point time) {
    std::time_t seconds = TDisplayClock::to_time_t(time);
    std::tm local{};
    // localtime_r fills the caller's struct instead of a shared static one, so concurrent page
    // builds do not overwrite each other's result.
    localtime_r(&seconds, &local);
    return local;
}

std::string Formatted(TDisplayClock::time_point time, const char* format) {
    std::tm local = LocalTime(time);
    char text[32];
    // The formats used here give 12 and 8 characters, well inside the 32-byte buffer.
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// A timed background request; a 401 answer stops the timer.
std::string PollingScript(const std::string& function, const std::string& request,
                          const std::string& element, int milliseconds) {
    // The timer variable is named after the function, for example "setnewtimeTimer", so two
    // polling scripts on one page keep separate timers.
    std::string timer = function + "Timer";
    return Join({"<script>", "var " + timer + ";", "function " + function + "() {",
                 "    $.ajax({ url: \"" + request + "\", cache: false,",
                 "        success: function(data) { $(\"#" + element + "\").html(data); },",
                 "        statusCode: { 401: function() { clearInterval(" + timer + "); } } });",
                 "}",
                 "$(document).ready(function() { " + timer + " = setInterval(" + function + ", " +
                     std::to_string(milliseconds) + "); });",
                 "</script>"});
}

} // namespace

std::string EventSourceScript(const std::vector<std::pair<std::string, std::string>>& streams) {
    std::vector<std::string> lines{"<script>"};
    // Each pass reassigns the same var source, but its handler is already attached to that
    // EventSource object, so every stream stays connected.
    for (const auto& [request, id] : streams) {
        lines.push_back("if(typeof(EventSource) !== \"undefined\") {");
        lines.push_back("    var source = new EventSource(\"" + request + "\");");
        lines.push_back("    source.onmessage = function(event) {");
        lines.push_back("        $(\"#" + id + "\").html(event.data);");
        lines.push_back("    };");
        lines.push_back("} else {");
        // Browsers without EventSource get this notice in the element instead of live data.
        lines.push_back("    $(\"#" + id +
                        "\").html(\"<tl>Sorry, your browser does not support server-sent "
                        "events...</tl>\");");
        lines.push_back("}");
    }
    lines.push_back("</script>");
    return Join(lines);
}

std::string DashboardPage(const TDashboard& d, bool autoScroll, int scrollDelay,
                          const std::string& countdown) {
    // An empty countdown leaves an empty first line and no countdown box.
    return Join({
        countdown.empty() ? "" : "<div class=\"dashcountdown\">" + countdown + "</div>",
        "<table id=\"dashboard\">",
        // The element id "overallposistion" (sic) matches the event name below; keep both.
        "<tr><td>" +
            Panel("Overall Position", "overallposistion", d.OverallPositions,
                  {"#", "Team", "Points"}) +
            "</td><td rowspan=\"2\">" +
            Panel("Categories", "categories", d.CategoryWinners,
                  {"#", "Team", "Category", "Points"}) +
            "</td><td rowspan=\"5\">" +
            EverybodyPanel(d, autoScroll, scrollDelay, d.Everybody, {"#", "Team", "Points"}) +
            "</td></tr>",
        "<tr><td>" +
            Panel("Best Daily bag", "dailybag", d.DailyBags, {"#", "Team", "Fish", "Bag"}) +
            "</td></tr>",
        "<tr><td>" +
            Panel("Heaviest Fish", "heaviestfish", d.HeaviestFish,
                  {"#", "Team", "Species", "Weight"}) +
            "</td><td rowspan=\"2\">" + Panel("Scale Information", "scaleinfo", d.ScaleInfo) +
            "</td></tr>",
        "<tr><td>" +
            Panel("Division Standings", "areastandings", d.DivisionStandings,
                  {"#", "Division", "Points"}) +
            "</td></tr>",
        "</table>",
        "",
        // "posistion" (sic): screens already running ask for these names; keep them.
        EventSourceScript({{"getoverallposistion", "overallposistion"},
                           {"getcategories", "categories"},
                           {"geteverybody", "everybody"},
                           {"getdailybag", "dailybag"},
                           {"getheaviestfish", "heaviestfish"},
                           {"getareastandings", "areastandings"},
                           {"getscaleonly", "scaleinfo"}}),
    });
}

std::string MiniDashboard(const TDashboard& d, bool autoScroll, int scrollDelay) {
    // The mini dashboard also travels as an event-stream message (see TeamProfileOrMiniDashboard),
    // so the joined CR LF line ends are removed.
    return OneLine(Join({
        "<table id=\"minidashboard\">",
        "<tr><td>" + Panel("Division Standings", "areastandings", d.DivisionDetail) + "</td><td>" +
            EverybodyPanel(d, autoScroll, scrollDelay, d.EverybodyDetail) + "</td></tr>",
        "</table>",
        EventSourceScript(
            {{"geteverybodydetail", "everybody"}, {"getareadetail", "areastandings"}}),
    }));
}

std::string ScalePage(bool scaleOnly) {
    // scaleOnly picks both the box's class and its stream, getscaleonly or getscale.
    std::string box = scaleOnly ? "<div class=\"onthescaleonly\" id=\"onthescale\"></div>"
                                : "<div class=\"onthescale\" id=\"onthescale\"></div>";
    return Join({SectionBox("Scale Live!", box), "",
                 EventSourceScript({{scaleOnly ? "getscaleonly" : "getscale", "onthescale"}})});
}

std::string OverlayPage(int showSeconds) {
    // The first lastweighin message only records its data-id. A later message with the same id is
    // ignored. A new id shows the lower third and restarts the hide timer: showSeconds 15 gives
    // setTimeout 15000.
    return Join({
        "<div id=\"overlay\" class=\"overlay\">",
        "<div class=\"overlaytop\"><div class=\"topheader\"><tl>Top Five</tl></div>"
        "<div id=\"overlaytop\"></div></div>", // the style sheet shows its first five rows
        "<div class=\"lowerthird\" id=\"lowerthird\" hidden></div>",
        "</div>",
        EventSourceScript({{"getoverallposistion", "overlaytop"}}),
        // The first answer is the weigh-in before the page opened: it is remembered, not shown.
        "<script>",
        "var overlayShown = null, overlayTimer = null;",
        "if (typeof(EventSource) !== \"undefined\") {",
        "    var lastWeighIn = new EventSource(\"getlastweighin\");",
        "    lastWeighIn.onmessage = function(event) {",
        "        var id = $(\"<div>\" + event.data + "
        "\"</div>\").children().first().attr(\"data-id\") "
        "|| \"\";",
        "        if (overlayShown === null || id === overlayShown) { overlayShown = id; return; }",
        "        overlayShown = id;",
        "        $(\"#lowerthird\").html(event.data).prop(\"hidden\", false);",
        "        clearTimeout(overlayTimer);",
        "        overlayTimer = setTimeout(function() { $(\"#lowerthird\").prop(\"hidden\", true); "
        "}, " +
            std::to_string(showSeconds * 1000) + ");",
        "    };",
        "}",
        "</script>",
    });
}

int OverlayShowSeconds(const std::string& asked) {
    auto seconds = ParseInteger(Trim(asked));
    // Clamping happens on the long long before the cast, so a huge request cannot overflow int:
    // "abc" gives 15, "2" gives 3, "1000" gives 600.
    if (!seconds) return results_limits::OverlayShowSeconds;
    return static_cast<int>(std::clamp<long long>(*seconds, results_limits::OverlayShowMinSeconds,
                                                  results_limits::OverlayShowMaxSeconds));
}

std::string TeamInfoEventPage() {
    // The heading stays until the getteamprofile stream sends its first message.
    return Join({"<div class=\"teamprofile\" id=\"teamprofile\"><h1><tl>This will be updated as "
                 "teams are selected on the Weigh Fish page</tl></h1></div>",
                 "", EventSourceScript({{"getteamprofile", "teamprofile"}})});
}

std::string TeamInfoPollPage(TDisplayClock::time_point now) {
    // Every ProfilePollMilliseconds the page asks getlastprofileupdate, and fetches
    // getteamprofile2 only when the answer differs from the hidden field. That field starts with
    // the stamp of the page's build time. A 401 on either request stops the timer.
    return Join({
        "<div class=\"teamprofile\" id=\"teamprofile\"></div>",
        "",
        "<script>",
        "var profileTimer;",
        "function getnewinfo() {",
        "    $.ajax({ url: \"getteamprofile2\", cache: false,",
        "        success: function(data) { $(\"#teamprofile\").html(data); },",
        "        statusCode: { 401: function() { clearInterval(profileTimer); } } });",
        "}",
        "function checkforupdate() {",
        "    $.ajax({ url: \"getlastprofileupdate?\", cache: false,",
        "        success: function(data) {",
        "            if ($.trim(data) != $.trim($(\"#lastupdated\").val())) {",
        "                $(\"#lastupdated\").val(data);",
        "                getnewinfo();",
        "            }",
        "        },",
        "        statusCode: { 401: function() { clearInterval(profileTimer); } } });",
        "}",
        "$(document).ready(function() { profileTimer = setInterval(checkforupdate, " +
            std::to_string(results_limits::ProfilePollMilliseconds) + "); });",
        "</script>",
        "<input type=\"hidden\" id=\"lastupdated\" value=\"" + ProfileStamp(now) + "\">",
    });
}

std::string TeamProfileOrMiniDashboard(const TDisplayState& state, bool autoScroll, int scrollDelay,
                                       TDisplayClock::time_point now) {
    // The absolute difference, so an update stamped ahead of now is treated like one behind. Whole
    // seconds after truncation: 100.9 s still shows the profile, 101 s gives the mini dashboard.
    auto apart = now > state.LastProfileUpdate ? now - state.LastProfileUpdate
                                               : state.LastProfileUpdate - now;
    if (std::chrono::duration_cast<std::chrono::seconds>(apart) <=
        results_limits::ProfileShowWindow)
        return state.Dashboard.TeamProfile;
    return MiniDashboard(state.Dashboard, autoScroll, scrollDelay);
}

std::string ProfileStamp(TDisplayClock::time_point time) {
    // yymmddHHMMSS, 12 digits at one-second resolution, so two updates within the same second get
    // the same stamp.
    return Formatted(time, "%y%m%d%H%M%S");
}

std::string ClockTime(TDisplayClock::time_point time) {
    return Formatted(time, "%H:%M:%S");
}

std::optional<long long> SecondsToEnd(const std::string& endTime, TDisplayClock::time_point now) {
    // Two or three parts of one or two digits each.
    std::vector<int> parts{0};
    // digits counts the digits of the current part: ':' is accepted only after at least one digit
    // and while fewer than three parts exist. "7:30" is 7 h 30 min, "7:" and "7" are refused, and
    // "123:00" fails at its third digit.
    int digits = 0;
    for (char c : endTime) {
        if (c == ':' && digits > 0 && parts.size() < 3) {
            parts.push_back(0);
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < 2) {
            parts.back() = parts.back() * 10 + (c - '0');
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    if (parts.size() < 2 || digits == 0) return std::nullopt;
    int hours = parts[0], minutes = parts[1], seconds = parts.size() == 3 ? parts[2] : 0;
    if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
    std::tm local = LocalTime(now);
    // Measured against today's local time of day, without wrapping past midnight: an end of
    // "00:30" at 23:00 gives -81000.
    long long nowSeconds = local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
    return hours * 3600LL + minutes * 60LL + seconds - nowSeconds;
}

std::string CountdownText(std::optional<long long> left) {
    if (!left) return "";
    // Zero or negative seconds show the closed notice.
    if (*left <= 0) return "<span class=\"countdown ended\"><tl>Weigh-in closed</tl></span>";
    char time[32];
    // 3725 seconds give "1:02:05".
    std::snprintf(time, sizeof time, "%lld:%02lld:%02lld", *left / 3600, *left / 60 % 60,
                  *left % 60);
    // data-left carries the raw seconds beside the formatted time.
    return "<span class=\"countdown\" data-left=\"" + std::to_string(*left) +
           "\"><tl>Weigh-in ends in</tl> <span class=\"countdowntime\">" + time + "</span></span>";
}

std::string ClockText(bool showAll, const std::string& startTime, const std::string& endTime,
                      TDisplayClock::time_point now) {
    std::string text = ClockTime(now);
    if (!showAll) return text;
    // Start and end times are escaped; the clock time is produced here from strftime.
    return text + "<table id=\"startendtimes\"><tr><td><tl>START</tl>&nbsp;" +
           EscapeHTML(startTime) + "</td><td><tl>END</tl>&nbsp;" + EscapeHTML(endTime) +
           "</td></tr></table>" + CountdownText(SecondsToEnd(endTime, now));
}

std::string ClockPanel(bool showAll, const std::string& startTime, const std::string& endTime,
                       TDisplayClock::time_point now) {
    // The first time is rendered into the page, then replaced every ClockPollMilliseconds; showall
    // is "-1" for true and "0" for false.
    return Join(
        {"<fieldset>", "<legend><tl>Current Time</tl></legend>",
         "<div id=\"currenttime\">" + ClockText(showAll, startTime, endTime, now) + "</div>",
         "</fieldset>",
         PollingScript("setnewtime",
                       std::string("getthecurrenttime?showall=") + (showAll ? "-1" : "0"),
                       "currenttime", results_limits::ClockPollMilliseconds)});
}

// The weight goes into the div unchanged and is refreshed every WeightPollMilliseconds.
std::string WeightPanel(const std::string& weight) {
    return Join({"<fieldset>", "<legend><tl>Scale Weight</tl></legend>",
                 "<div id=\"currentweight\">" + weight + "</div>", "</fieldset>",
                 PollingScript("setnewweight", "getcurrentweight?", "currentweight",
                               results_limits::WeightPollMilliseconds)});
}

std::string ScaleEventText(const TDashboard& d) {
    // ScaleInfo comes first, then the team's competition total on the left and its daily total on
    // the right, each half wide.
    return "<p>" + d.ScaleInfo + "</p><p><table><tr><td width=\"50%\" valign=\"top\">" +
           d.TeamCompetitionTotal + "</td><td width=\"50%\" valign=\"top\">" + d.TeamDailyTotal +
           "</td></tr></table></p>";
}

} // namespace ws
