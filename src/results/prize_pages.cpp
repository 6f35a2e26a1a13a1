/*
 * Serves the organiser's prize-giving page. PrizeGivingPage first applies any posted hold, then
 * reads the hold state back, so the page already shows the change just made. A hold freezes or
 * hides the public standings for the current competition, at once or from a time of today parsed
 * by TimeOfToday; lift ends any hold. The page holds a message, a sentence describing the hold,
 * the forms that post back to prizegiving, and links to the presentation and PDF documents.
 */
#include "results/prize_pages.h"

#include "competition/current_competition.h"
#include "html/html_text.h"
#include "results/standings_hold.h"

namespace ws {
namespace {

// A message for the page, or empty when nothing was posted.
std::string ApplyPosted(const TPageRequest& request, TDisplayClock::time_point now) {
    const std::string action = request.Posted("hold");
    // Nothing posted, as on a plain visit, gives no message; an unknown action below is ignored
    // the same way.
    if (action.empty()) return {};
    if (action == "lift") {
        LiftStandingsHold();
        return "<p class=\"success\"><tl>The public sees the live standings again.</tl></p>";
    }
    if (action != "freeze" && action != "hide") return {};
    auto current = CurrentCompetition();
    // A hold is tied to the selected competition's file, so with none selected there is nothing to
    // hold.
    if (current->CompFile.empty())
        return "<p class=\"error\"><tl>No competition is selected.</tl></p>";
    TDisplayClock::time_point at = now;
    // An empty "from" leaves at = now. A malformed one rejects the whole request, so no hold is
    // set at a wrong time.
    if (std::string from = request.Posted("from"); !from.empty()) {
        auto time = TimeOfToday(from, now);
        if (!time) return "<p class=\"error\"><tl>The time is not a time of day (hh:mm).</tl></p>";
        at = *time;
    }
    HoldStandings(action == "freeze" ? TStandingsMode::Frozen : TStandingsMode::Hidden,
                  current->CompFile, at, now);
    // Success returns no message: the hold-state line, read after this, reports the new hold.
    return {};
}

// Cases are checked in order: no hold; a hold not yet in force; a hold that StandingsHeldBack does
// not apply to file; and only then a hold in force here. The page passes the current competition's
// file, so after switching competitions an older hold reads as applying elsewhere.
std::string HoldState(const TStandingsHold& hold, const std::string& file) {
    if (hold.Mode == TStandingsMode::Live || hold.CompFile.empty())
        return "<tl>The public sees the live standings.</tl>";
    const std::string what =
        hold.Mode == TStandingsMode::Frozen ? "<tl>frozen</tl>" : "<tl>hidden</tl>";
    if (hold.Scheduled)
        return "<tl>The public standings will be</tl> " + what + " <tl>from</tl> " +
               HourMinute(hold.Since) + ".";
    if (!StandingsHeldBack(hold, file)) return "<tl>The hold applies to another competition.</tl>";
    return "<tl>The public standings are</tl> " + what + " <tl>since</tl> " +
           HourMinute(hold.Since) + ". <tl>This station and its weigh devices see them live.</tl>";
}

// Lift is a separate form so its submit posts only hold=lift, with no time field.
std::string HoldForm() {
    return "<form method=\"post\" action=\"prizegiving\" id=\"holdform\">"
           "<label><input type=\"radio\" name=\"hold\" value=\"freeze\" checked> "
           "<tl>Freeze</tl></label> "
           "<label><input type=\"radio\" name=\"hold\" value=\"hide\"> <tl>Hide</tl></label> "
           "<label><tl>from</tl> <input type=\"time\" name=\"from\" id=\"holdfrom\"></label> "
           "<span class=\"help\"><tl>(empty: at once)</tl></span> "
           "<button type=\"submit\" id=\"holdbutton\"><tl>Hold the public standings</tl></button>"
           "</form><form method=\"post\" action=\"prizegiving\">"
           "<input type=\"hidden\" name=\"hold\" value=\"lift\">"
           "<button type=\"submit\" id=\"liftbutton\"><tl>Lift</tl></button></form>";
}

std::string PrizeLinks() {
    return "<ul class=\"prizelinks\">"
           "<li><a href=\"presentation\" id=\"presentationlink\"><tl>Winners "
           "presentation</tl></a></li>"
           "<li><a href=\"certificates\" id=\"certificateslink\"><tl>Certificates</tl> "
           "(PDF)</a></li>"
           "<li><a href=\"resultsheets\" id=\"resultsheetslink\"><tl>Result sheets</tl> "
           "(PDF)</a></li>"
           "<li><a href=\"teamcards\" id=\"teamcardslink\"><tl>Team cards</tl> (PDF)</a></li>"
           "</ul>";
}

} // namespace

std::optional<TDisplayClock::time_point> TimeOfToday(const std::string& text,
                                                     TDisplayClock::time_point now) {
    int hours = 0, minutes = 0;
    char rest = 0;
    // Exactly two conversions are required. "7:05" passes. "07:05x" and "07:5x" fill %c and give
    // 3, so they are rejected. "12" gives 1 and is rejected. "123:00" reads 12, then finds '3'
    // instead of ':', and is rejected.
    if (std::sscanf(text.c_str(), "%2d:%2d%c", &hours, &minutes, &rest) != 2) return std::nullopt;
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) return std::nullopt;
    // The date comes from now in local time and only the time fields are replaced. tm_isdst = -1
    // lets mktime settle daylight saving for that moment. A time earlier than now stays today,
    // already past, and is not moved to tomorrow.
    std::time_t seconds = TDisplayClock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    local.tm_hour = hours;
    local.tm_min = minutes;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    std::time_t at = std::mktime(&local);
    if (at == static_cast<std::time_t>(-1)) return std::nullopt;
    return TDisplayClock::from_time_t(at);
}

std::string PrizeGivingPage(const TPageRequest& request, TDisplayClock::time_point now) {
    std::string message = ApplyPosted(request, now);
    auto current = CurrentCompetition();
    return "<div class=\"topheader\"><tl>Prize-giving</tl></div>" + message +
           "<fieldset><legend><tl>Public standings</tl></legend><p id=\"holdstate\">" +
           HoldState(*StandingsHold(), current->CompFile) + "</p>" + HoldForm() + "</fieldset>" +
           PrizeLinks();
}

} // namespace ws
