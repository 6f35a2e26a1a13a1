/*
 * Assembles the route tables of the results layer: each route pairs a page name and an access
 * level with a handler that reads the request and may set headers, content type or body mode on
 * the response. Page builds a plain route; CachedRoute marks those whose answers depend only on
 * the published record and display state, as the results pages, raw pages, fragments and event
 * streams do. Handlers choose live or held-back data per request through CompRecordFor,
 * DisplayStateFor and StandingsHoldMarkFor, so a public viewer sees the hold's texts or its mark
 * instead of live standings. The results, raw and fragment routes are generated from
 * ResultsPageRows.
 */
#include "results/routes.h"

#include "competition/current_competition.h"
#include "competition/info_texts.h"
#include "competition/refresh_after_change.h"
#include "html/html_text.h"
#include "html/layout_pieces.h"
#include "results/dashboard.h"
#include "results/discard.h"
#include "results/limits.h"
#include "results/live_pages.h"
#include "results/presentation_page.h"
#include "results/prize_documents.h"
#include "results/prize_pages.h"
#include "results/refresh.h"
#include "results/results_fragments.h"
#include "results/results_pages.h"
#include "results/standings_hold.h"
#include "results/team_page.h"
#include "results/team_profile.h"
#include "support/program_state.h"
#include "support/settings.h"
#include "support/translate.h"

#include <limits>

namespace ws {
namespace {

using TDashboardText = std::string (*)(const TDashboard&);

TRoute Page(std::string name, TAccess access, TPageHandler handler) {
    return TRoute{std::move(name), access, std::move(handler)};
}

// Results pages, raw fragments and display events are built from the published record and
// display state only, so the station keeps their answers until that state changes.
TRoute CachedRoute(TRoute route) {
    route.Cached = true;
    return route;
}

TRoute ResultsPage(std::string name, TResultsPage page) {
    return CachedRoute(
        Page(std::move(name), TAccess::Any, [page](const TPageRequest& request, TPageResponse&) {
            // Settings are read on each request, so a change of autoscroll or delay shows on the
            // next view without rebuilding the routes.
            auto settings = Settings();
            // For a viewer kept from live standings the record is the held copy, so its fragments
            // carry the hold's mark.
            return ResultsPageBody(*CompRecordFor(request), page, request.IsLocal,
                                   request.Screen.Scrolls(settings->AUTOSCROLL),
                                   settings->SCROLLDELAY);
        }));
}

TRoute RawPage(std::string name, TResultsPage page) {
    return CachedRoute(
        Page(std::move(name), TAccess::Any, [page](const TPageRequest& request, TPageResponse&) {
            // The same choice of record as ResultsPage, built by RawResultsBody without the scroll
            // settings.
            return RawResultsBody(*CompRecordFor(request), page);
        }));
}

// The bare fragment a results page follows; cached, so an unchanged one is answered 304 from its
// entity tag without building anything.
TRoute FragmentRoute(const TResultsPageRow& row) {
    // Only the page is captured, by value, so the handler does not depend on the row outliving
    // route building.
    TResultsPage page = row.Page;
    return CachedRoute(Page(FragmentRouteOf(row), TAccess::Any,
                            [page](const TPageRequest& request, TPageResponse& response) {
                                // no-cache lets the browser keep the fragment but ask again each
                                // time, which is what gives the entity tag its chance to answer.
                                response.Headers.push_back("Cache-Control: no-cache");
                                return CompRecordFor(request)->Fragment(page);
                            }));
}

TRoute EventRoute(std::string name, TDashboardText text) {
    return CachedRoute(Page(std::move(name), TAccess::Any,
                            [text](const TPageRequest& request, TPageResponse& response) {
                                // text picks one dashboard field; the dashboard is the held copy
                                // for a public viewer.
                                return EventAnswer(text(DisplayStateFor(request)->Dashboard),
                                                   response);
                            }));
}

std::string ClockPage(bool showAll) {
    auto current = CurrentCompetition();
    return ClockPanel(showAll, current->CompInfo.StartTime, current->CompInfo.EndTime,
                      TDisplayClock::now());
}

std::string DiscardPage(const TPageRequest& request, TPageResponse&) {
    auto current = CurrentCompetition();
    // An empty file skips the toggle with a success result and lists discards with an empty file.
    std::string file = current->Final ? "" : current->CompFile; // final results stay
    TResult toggled = file.empty() ? TResult::Success()
                                   : ToggleDiscardAudited(file, request.Params, request.RemoteIP);
    // Only a successful toggle with parameters refreshes; a bare visit just shows the list.
    if (!file.empty() && toggled && !request.Params.empty()) {
        ReleaseStoredResult(); // the result shown may be the one taken back
        RefreshAfterChange(file);
    }
    // CompInfo comes from a new CurrentCompetition call made after any refresh above.
    return MessageHtml(toggled) + DiscardListBody(file, CurrentCompetition()->CompInfo);
}

std::string CurrentTimeAnswer(const TPageRequest& request, TPageResponse&) {
    auto current = CurrentCompetition();
    // Only a showall of "0" gives the short clock; any other value, a missing one included, shows
    // start and end.
    std::string text = ClockText(request.Param("showall") != "0", current->CompInfo.StartTime,
                                 current->CompInfo.EndTime, TDisplayClock::now());
    auto translator = LanguageTranslator();
    // Translated into the request's language when a translator exists; otherwise the text goes out
    // as written.
    return translator ? translator->TranslateText(text, request.Language) : text;
}

std::string TeamProfileAnswer(const TPageRequest& request, TPageResponse&) {
    auto settings = Settings();
    // DisplayStateFor gives a public viewer the held dashboard.
    return TeamProfileOrMiniDashboard(*DisplayStateFor(request), settings->AUTOSCROLL,
                                      settings->SCROLLDELAY, TDisplayClock::now());
}

using TPrizePdf = TValueOr<std::string> (*)(const TCurrentCompetition&,
                                            const std::vector<TPrizeCategory>&);

// A PDF of the current competition's standings with places up to lastPlace; a short text page
// when there is none.
TRoute PdfRoute(std::string name, int lastPlace, TPrizePdf make) {
    // Local access only; name is captured both as the route and as the file name of the PDF.
    return Page(name, TAccess::Local,
                [name, lastPlace, make](const TPageRequest&, TPageResponse& response) {
                    auto current = CurrentCompetition();
                    // Without a competition a plain text page is returned and no PDF headers are
                    // set.
                    if (current->CompFile.empty())
                        return std::string("No competition is selected.");
                    auto standings =
                        PrizeStandings(current->CompFile, current->CompInfo, lastPlace);
                    TValueOr<std::string> pdf =
                        standings ? make(*current, *standings) : standings.Failure();
                    if (!pdf) return MessageHtml(pdf.Failure());
                    response.ContentType = "application/pdf";
                    response.ExactBody = true;
                    // For "certificates" this gives filename="certificates.pdf"; inline lets the
                    // browser show it rather than save it.
                    response.Headers.push_back("Content-Disposition: inline; filename=\"" + name +
                                               ".pdf" + "\"");
                    // no-store keeps an older PDF from being shown after the standings change.
                    response.Headers.push_back("Cache-Control: no-store");
                    return std::move(*pdf);
                });
}

// The winners presentation of the current competition, as the station sees its standings.
std::string PresentationAnswer(const TPageRequest&, TPageResponse&) {
    auto current = CurrentCompetition();
    if (current->CompFile.empty()) return "No competition is selected.";
    // The presentation covers places up to PrizePlaces, as the certificates do.
    auto standings =
        PrizeStandings(current->CompFile, current->CompInfo, results_limits::PrizePlaces);
    if (!standings) return MessageHtml(standings.Failure());
    const std::string& sponsors = current->CompInfo.Sponsors;
    // A competition without sponsors text shows the photo banner instead.
    return PresentationPage(current->CompInfo, *standings,
                            sponsors.empty() ? PhotoBanner() : sponsors);
}

std::string TeamPageAnswer(const TPageRequest& request, TPageResponse&) {
    // A team's page reads its weigh-ins from the file: held back as a whole.
    if (std::string mark = StandingsHoldMarkFor(request); !mark.empty())
        return ResultsMenu("") + mark;
    auto current = CurrentCompetition();
    // The team is looked up only when a competition file is selected; otherwise it stays empty.
    auto team =
        current->CompFile.empty() ? std::nullopt : TeamOfRequest(current->CompFile, request.Params);
    // Its places and weigh-ins come from the file: held back as a whole, as the profiles are.
    if (std::string mark = StandingsHoldMarkFor(request); !mark.empty()) return mark;
    // An unknown team still gets the results menu above the message.
    if (!team) return ResultsMenu("") + "<h3><tl>No such team</tl></h3>";
    return ResultsMenu("") + TeamPageBody(current->CompFile, current->CompInfo, *team);
}

} // namespace

std::string EventAnswer(const std::string& text, TPageResponse& response) {
    response.ContentType = "text/event-stream";
    response.Headers.push_back("Cache-Control: no-cache");
    response.Headers.push_back("Expires:-1");
    // The body is one complete event: the retry delay, the data line, and a blank line that ends
    // the event.
    return "retry:" + std::to_string(results_limits::EventRetryMilliseconds) + "\ndata:" + text +
           "\n\n";
}

std::string ClockPageBody(const TPageRequest&, TPageResponse&) {
    return ClockPage(true);
}

std::vector<TRoute> ResultsPageRoutes() {
    std::vector<TRoute> routes{
        Page("listdiscard", TAccess::Local,
             [](const TPageRequest&, TPageResponse&) {
                 auto current = CurrentCompetition();
                 // Shows the list without toggling; the toggle is the discard route.
                 return DiscardListBody(current->CompFile, current->CompInfo);
             }),
        Page("discard", TAccess::Local, DiscardPage),
        Page("prizegiving", TAccess::Local,
             [](const TPageRequest& request, TPageResponse&) {
                 return PrizeGivingPage(request, TDisplayClock::now());
             }),
        Page("dashboard", TAccess::Any,
             [](const TPageRequest& request, TPageResponse&) {
                 auto settings = Settings();
                 // The end time is turned into seconds left, counted from the display clock.
                 std::string end = CurrentCompetition()->CompInfo.EndTime;
                 return DashboardPage(DisplayStateFor(request)->Dashboard,
                                      request.Screen.Scrolls(settings->AUTOSCROLL),
                                      settings->SCROLLDELAY,
                                      CountdownText(SecondsToEnd(end, TDisplayClock::now())));
             }),
        Page("minidashboard2", TAccess::Any,
             [](const TPageRequest& request, TPageResponse&) {
                 auto settings = Settings();
                 return MiniDashboard(DisplayStateFor(request)->Dashboard,
                                      request.Screen.Scrolls(settings->AUTOSCROLL),
                                      settings->SCROLLDELAY);
             }),
        Page("showscalepage", TAccess::Any,
             [](const TPageRequest&, TPageResponse&) { return ScalePage(false); }),
        Page("showscaleonly", TAccess::Any,
             [](const TPageRequest&, TPageResponse&) { return ScalePage(true); }),
        Page("showteaminfo", TAccess::Any,
             [](const TPageRequest&, TPageResponse&) { return TeamInfoEventPage(); }),
        Page("showteaminfo2", TAccess::Any,
             [](const TPageRequest&, TPageResponse&) {
                 return TeamInfoPollPage(TDisplayClock::now());
             }),
        Page("shownextteaminfo", TAccess::Any,
             [](const TPageRequest& request, TPageResponse&) {
                 std::string mark = StandingsHoldMarkFor(request);
                 // The auto-refresh is added even while held, so a held screen keeps polling and
                 // picks up the next team once the hold is lifted.
                 return (mark.empty() ? NextTeamOfCurrentCompetition() : mark) +
                        AutoRefresh(results_limits::TeamRotationSeconds, true);
             }),
        Page("teamprofile", TAccess::Any,
             [](const TPageRequest& request, TPageResponse&) {
                 // A team's page reads its weigh-ins from the file: held back as a whole.
                 if (std::string mark = StandingsHoldMarkFor(request); !mark.empty()) return mark;
                 // The teamid parameter is passed on as it arrived.
                 return TeamInformation(CurrentCompetition()->CompFile, request.Param("teamid"),
                                        TProfileMode::SideBySide);
             }),
        Page("teampage", TAccess::Any, TeamPageAnswer),
        Page("overlay", TAccess::Any,
             [](const TPageRequest& request, TPageResponse&) {
                 // The show parameter sets how many seconds the overlay shows.
                 return OverlayPage(OverlayShowSeconds(request.Param("show")));
             }),
        Page("currenttime2", TAccess::Any,
             [](const TPageRequest&, TPageResponse&) { return ClockPage(false); }),
        Page("currentweight", TAccess::Any,
             [](const TPageRequest&, TPageResponse&) { return WeightPanel(ScaleWeightText()); }),
    };
    // One results page route for each row of the results page table.
    for (const TResultsPageRow& row : ResultsPageRows())
        routes.push_back(ResultsPage(row.Route, row.Page));
    // The empty name is included, so a request without a page name also gets the clock.
    for (const char* name : {"currenttime", "home", "index", ""})
        routes.push_back(Page(name, TAccess::Any, ClockPageBody));
    return routes;
}

std::vector<TRoute> ResultsDataRoutes() {
    std::vector<TRoute> routes{
        // "posistion" (sic): screens already running ask for this name; keep it.
        EventRoute("getoverallposistion", [](const TDashboard& d) { return d.OverallPositions; }),
        EventRoute("getcategories", [](const TDashboard& d) { return d.CategoryWinners; }),
        EventRoute("geteverybody", [](const TDashboard& d) { return d.Everybody; }),
        EventRoute("getdailybag", [](const TDashboard& d) { return d.DailyBags; }),
        EventRoute("getheaviestfish", [](const TDashboard& d) { return d.HeaviestFish; }),
        EventRoute("getareastandings", [](const TDashboard& d) { return d.DivisionStandings; }),
        EventRoute("getareadetail", [](const TDashboard& d) { return d.DivisionDetail; }),
        EventRoute("geteverybodydetail", [](const TDashboard& d) { return d.EverybodyDetail; }),
        EventRoute("getscaleonly", [](const TDashboard& d) { return d.ScaleInfo; }),
        EventRoute("getscale", ScaleEventText),
        EventRoute("getteamprofile", [](const TDashboard& d) { return d.TeamProfile; }),
        // Its place is a standing: none while the standings are held back from the reader.
        Page("getlastweighin", TAccess::Any,
             [](const TPageRequest& request, TPageResponse& response) {
                 // A held viewer still gets a well-formed event, with empty data.
                 bool held = !StandingsHoldMarkFor(request).empty();
                 // Reads the live display state; the hold only blanks it.
                 return EventAnswer(held ? "" : DisplayState()->LastWeighIn, response);
             }),
        Page("getweightonscale", TAccess::Any,
             [](const TPageRequest&, TPageResponse& response) {
                 return EventAnswer(ScaleWeightText(), response);
             }),
        Page("presentation", TAccess::Local, PresentationAnswer),
        PdfRoute("certificates", results_limits::PrizePlaces,
                 [](const TCurrentCompetition& current, const std::vector<TPrizeCategory>& s) {
                     return CertificatesPdf(current.CompInfo, s);
                 }),
        PdfRoute("resultsheets", std::numeric_limits<int>::max(),
                 [](const TCurrentCompetition& current, const std::vector<TPrizeCategory>& s) {
                     // Final is passed on for the sheets of a completed competition.
                     return ResultSheetsPdf(current.CompInfo, s, current.Final);
                 }),
        Page("getlastprofileupdate", TAccess::Any,
             [](const TPageRequest&, TPageResponse&) {
                 return ProfileStamp(DisplayState()->LastProfileUpdate);
             }),
        Page("getteamprofile2", TAccess::Any, TeamProfileAnswer),
        Page("getthecurrenttime", TAccess::Any, CurrentTimeAnswer),
        Page("getcurrentweight", TAccess::Any,
             [](const TPageRequest&, TPageResponse&) { return ScaleWeightText(); }),
    };
    // Each row gives both a raw page and a bare fragment route.
    for (const TResultsPageRow& row : ResultsPageRows()) {
        routes.push_back(RawPage(row.RawRoute, row.Page));
        routes.push_back(FragmentRoute(row));
    }
    return routes;
}

} // namespace ws
