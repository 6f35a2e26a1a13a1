/*
 * Checks the HTML the station serves to live screens: the dashboard and mini dashboard, scale,
 * clock, countdown and overlay pages, results pages and team profiles. Most tests fill a
 * TDashboard or TCompRec with short marker texts and then look for exact markup, event-stream
 * subscriptions and element ids in the page. The team-profile tests drive the shared display state
 * through UpdateDisplayState, AgeTeamProfile and RetireTeamProfileAfterWeighIn, and they reset
 * that state at the end. Tests whose result depends on time pass explicit time points instead of
 * reading the clock.
 */
#include "results/dashboard.h"
#include "results/live_pages.h"
#include "testkit/text_checks.h"

#include "results/results_pages.h"
#include "results/team_profile.h"
#include "testkit/results_competition.h"

#include <gtest/gtest.h>

#include <regex>

namespace ws {
namespace {

using namespace std::chrono_literals;
using testkit::TResultsCompetition;

// With auto scroll, the everybody panel sits inside a marquee that uses the given scroll delay.
// Without it, the panel sits in a five-row cell under its caption table.
TEST(Dashboard, EverybodyScrollsOnlyWithAutoScroll) {
    TDashboard dashboard;
    dashboard.Everybody = "ALL";
    dashboard.EverybodyDetail = "DETAIL";
    std::string scrolling = DashboardPage(dashboard, true, 150);
    EXPECT_THAT(scrolling,
                HasSubstr("<marquee class=\"myscroll\" direction=\"up\" scrolldelay=\"150\">"
                          "<div id=\"everybody\">ALL</div></marquee>"))
        << scrolling;
    std::string still = DashboardPage(dashboard, false, 150);
    EXPECT_THAT(still, Not(HasSubstr("<marquee")));
    EXPECT_THAT(still, HasSubstr("<td rowspan=\"5\"><div class=\"dashpanel cols3\"><div "
                                 "class=\"topheader\"><tl>Everybody</tl></div><table "
                                 "class=\"panelcaption\">"));
    // The still layout puts a space before the panel text, while the marquee layout puts none, so
    // each form is matched exactly.
    EXPECT_THAT(still, HasSubstr("</table><div id=\"everybody\"> ALL</div></div></td>"));
    // Without scrolling the mini dashboard shows the detailed list until the first event.
    std::string mini = MiniDashboard(dashboard, false, 150);
    EXPECT_THAT(mini, HasSubstr("<div id=\"everybody\"> DETAIL</div>"));
    // find_first_of returning npos means neither a carriage return nor a line feed occurs anywhere
    // in the mini dashboard.
    EXPECT_EQ(mini.find_first_of("\r\n"), std::string::npos);
}

// Captions name the columns of a panel but stay outside the element its stream replaces, whose
// text is only the stream's.
TEST(Dashboard, PanelCaptionsStayOutsideTheEventFedElements) {
    TDashboard d;
    d.OverallPositions = "O";
    d.CategoryWinners = "C";
    d.DailyBags = "D";
    d.HeaviestFish = "H";
    d.DivisionStandings = "S";
    d.ScaleInfo = "I";
    std::string page = DashboardPage(d, false, 0);
    // Each element id is paired with its marker text. The ids, spelling included, must match the
    // page exactly.
    const std::pair<const char*, const char*> panels[] = {
        {"overallposistion", "O"}, {"categories", "C"},    {"dailybag", "D"},
        {"heaviestfish", "H"},     {"areastandings", "S"}, {"scaleinfo", "I"}};
    for (const auto& [id, text] : panels)
        EXPECT_THAT(page, HasSubstr(std::string("<div id=\"") + id + "\">" + text + "</div>"))
            << id;
    for (const char* caption :
         {"<th><tl>Team</tl></th><th><tl>Points</tl></th>", "<th><tl>Category</tl></th>",
          "<th><tl>Fish</tl></th><th><tl>Bag</tl></th>", "<th><tl>Species</tl></th>",
          "<th><tl>Division</tl></th>"})
        EXPECT_THAT(page, HasSubstr(caption)) << caption;
    // Finding the caption before the element's opening tag shows that the caption is not part of
    // the text the stream replaces.
    EXPECT_LT(page.find("<th><tl>Category</tl></th>"), page.find("<div id=\"categories\">"));
}

TEST(Dashboard, EveryPanelListensToItsStream) {
    std::string page = DashboardPage(TDashboard{}, false, 0);
    // Each stream request is paired with the element it fills. The page must open an EventSource
    // for the request, copy event.data into the element and contain that element.
    const std::pair<const char*, const char*> streams[] = {
        {"getoverallposistion", "overallposistion"},
        {"getcategories", "categories"},
        {"geteverybody", "everybody"},
        {"getdailybag", "dailybag"},
        {"getheaviestfish", "heaviestfish"},
        {"getareastandings", "areastandings"},
        {"getscaleonly", "scaleinfo"}};
    for (const auto& [request, id] : streams) {
        EXPECT_THAT(page, HasSubstr(std::string("new EventSource(\"") + request + "\");"))
            << request;
        EXPECT_THAT(page, HasSubstr(std::string("$(\"#") + id + "\").html(event.data);")) << id;
        EXPECT_THAT(page, HasSubstr(std::string("<div id=\"") + id + "\">")) << id;
    }
    // Browsers without server-sent events get a fallback message written into the scaleinfo
    // element.
    EXPECT_THAT(page, HasSubstr("$(\"#scaleinfo\").html(\"<tl>Sorry, your browser does not support "
                                "server-sent events...</tl>\");"));
}

TEST(TeamProfileWindow, ProfileForAHundredSecondsEitherWayThenTheMiniDashboard) {
    TDisplayState state;
    state.Dashboard.TeamProfile = "PROFILE";
    state.Dashboard.EverybodyDetail = "DETAIL";
    // The profile was last updated 1,000,000 s after the clock's epoch, and every case is measured
    // from that point.
    state.LastProfileUpdate = TDisplayClock::time_point{} + 1000000s;
    struct TCase {
        TDisplayClock::duration Offset;
        bool Profile;
    } cases[] = {{0s, true},    {100s, true},   {100s + 900ms, true}, {101s, false},
                 {-100s, true}, {-101s, false}, {3600s, false}};
    for (const auto& c : cases) {
        std::string answer =
            TeamProfileOrMiniDashboard(state, false, 0, state.LastProfileUpdate + c.Offset);
        EXPECT_EQ(answer == "PROFILE", c.Profile)
            << std::chrono::duration_cast<std::chrono::milliseconds>(c.Offset).count() << " ms";
        if (!c.Profile) {
            EXPECT_THAT(answer, HasSubstr("<table id=\"minidashboard\">"));
        }
    }
}

// The timer makes a profile that is no longer recent stale at once, so the rotating screens move
// on; a fresh one and one already stale stay as they are.
TEST(TeamProfileWindow, TheTimerAgesOnlyAProfileBetweenRecentAndStale) {
    const auto selected = TDisplayClock::time_point{} + 1000000s;
    struct TCase {
        TDisplayClock::duration Age;
        bool Aged;
    } cases[] = {{30s, false}, {90s, false}, {91s, true}, {299s, true}, {300s, false}};
    for (const auto& c : cases) {
        // Each case resets LastProfileUpdate in the shared state before the timer runs. The
        // profile counts as aged when the timer has changed that value.
        UpdateDisplayState([&](TDisplayState& state) { state.LastProfileUpdate = selected; });
        AgeTeamProfile(selected + c.Age);
        bool aged = DisplayState()->LastProfileUpdate != selected;
        EXPECT_EQ(aged, c.Aged) << std::chrono::duration_cast<std::chrono::seconds>(c.Age).count()
                                << " s";
    }
    UpdateDisplayState([&](TDisplayState& state) {
        state.LastProfileUpdate = selected;
        state.Dashboard.TeamProfile = "PROFILE";
    });
    ASSERT_EQ(TeamProfileOrMiniDashboard(*DisplayState(), false, 0, selected), "PROFILE");
    // Retiring after a weigh-in hides the profile even at the very time point it was selected.
    RetireTeamProfileAfterWeighIn();
    EXPECT_NE(TeamProfileOrMiniDashboard(*DisplayState(), false, 0, selected), "PROFILE")
        << "the team just weighed gives way to the mini dashboard";
    // The display state is shared between tests, so it is cleared here.
    UpdateDisplayState([](TDisplayState& state) { state = {}; });
}

TEST(LivePages, ScalePagesListenToTheirStream) {
    // The scale-only page uses the onthescaleonly class and the getscaleonly stream. The full
    // scale page uses the getscale stream and adds a legend.
    EXPECT_THAT(ScalePage(true),
                HasSubstr("<div class=\"onthescaleonly\" id=\"onthescale\"></div>"));
    EXPECT_THAT(ScalePage(true), HasSubstr("new EventSource(\"getscaleonly\")"));
    EXPECT_THAT(ScalePage(false), HasSubstr("<div class=\"onthescale\" id=\"onthescale\"></div>"));
    EXPECT_THAT(ScalePage(false), HasSubstr("new EventSource(\"getscale\")"));
    EXPECT_THAT(ScalePage(false), HasSubstr("<fieldset><legend><tl>Scale Live!</tl></legend>"));
    TDashboard d;
    d.ScaleInfo = "S";
    d.TeamCompetitionTotal = "C";
    d.TeamDailyTotal = "D";
    // The scale text comes first as a paragraph, followed by the competition and daily totals side
    // by side in half-width cells.
    EXPECT_EQ(ScaleEventText(d), "<p>S</p><p><table><tr><td width=\"50%\" valign=\"top\">C</td>"
                                 "<td width=\"50%\" valign=\"top\">D</td></tr></table></p>");
}

TEST(LivePages, ClockShowsStartAndEndOnlyWhenAsked) {
    auto now = TDisplayClock::now();
    std::string time = ClockText(false, "07:00", "16:00", now);
    // Without start and end times, the clock text is just the time as HH:MM:SS.
    EXPECT_TRUE(std::regex_match(time, std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]"))) << time;
    // Then the countdown (its own test below).
    EXPECT_EQ(
        ClockText(true, "07:00", "16:00", now)
            .rfind(time + "<table id=\"startendtimes\"><tr><td><tl>START</tl>&nbsp;07:00</td><td>"
                          "<tl>END</tl>&nbsp;16:00</td></tr></table>",
                   0),
        0u);
    // With start and end times shown, the panel polls with showall=-1; without them it polls with
    // showall=0.
    EXPECT_THAT(ClockPanel(true, "07:00", "16:00", now), HasSubstr("getthecurrenttime?showall=-1"));
    EXPECT_THAT(ClockPanel(false, "07:00", "16:00", now), HasSubstr("getthecurrenttime?showall=0"));
    EXPECT_THAT(WeightPanel("1.250"), HasSubstr("<div id=\"currentweight\">1.250</div>"));
    // Only the stamp's length of 12 characters is checked, not its content.
    EXPECT_EQ(ProfileStamp(now).size(), 12u);
}

// Today at the given local time.
TDisplayClock::time_point Today(int hour, int minute, int second) {
    std::time_t seconds = TDisplayClock::to_time_t(TDisplayClock::now());
    std::tm local{};
    localtime_r(&seconds, &local);
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A tm_isdst of -1 lets mktime decide whether daylight saving applies, so the given hour is
    // the local wall-clock hour.
    local.tm_isdst = -1;
    return TDisplayClock::from_time_t(std::mktime(&local));
}

TEST(Countdown, CountsToTheEndTimeOfTodayAndThenSaysTheWeighInIsClosed) {
    // With now at 14:30:00, an end of 16:00 leaves 5400 s, shown as 1:30:00. An end of 14:30
    // leaves 0 and 09:00 leaves -19800; both show the weigh-in as closed. An empty end, "4pm",
    // 25:00, trailing text or 61 minutes gives no value and no countdown.
    auto now = Today(14, 30, 0);
    struct TCase {
        const char* End;
        std::optional<long long> Left;
        const char* Shown; // the time shown, "closed", or "" for no countdown
    } cases[] = {
        {"16:00", 5400, "1:30:00"},   {"16:00:30", 5430, "1:30:30"}, {"14:31", 60, "0:01:00"},
        {"14:30:01", 1, "0:00:01"},   {"14:30", 0, "closed"},        {"09:00", -19800, "closed"},
        {"", std::nullopt, ""},       {"4pm", std::nullopt, ""},     {"25:00", std::nullopt, ""},
        {"16:00x", std::nullopt, ""}, {"16:61", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        auto left = SecondsToEnd(c.End, now);
        EXPECT_EQ(left, c.Left) << c.End;
        std::string text = CountdownText(left);
        // An empty Shown means no countdown text, "closed" means the closed message, and anything
        // else is the expected time string.
        if (std::string(c.Shown).empty())
            EXPECT_EQ(text, "") << c.End;
        else if (std::string(c.Shown) == "closed")
            EXPECT_THAT(text, HasSubstr("Weigh-in closed")) << c.End;
        else
            EXPECT_THAT(text, HasSubstr("data-left=\"" + std::to_string(*c.Left) +
                                        "\"><tl>Weigh-in ends in</tl> <span "
                                        "class=\"countdowntime\">" +
                                        c.Shown + "</span>"))
                << c.End;
    }
    // The clock with start and end shows it; the time-only clock does not.
    EXPECT_THAT(ClockText(true, "07:00", "16:00", now), HasSubstr("1:30:00"));
    EXPECT_THAT(ClockText(false, "07:00", "16:00", now), Not(HasSubstr("countdown")));
    // The fourth argument of DashboardPage is the countdown text, which the page places in its
    // dashcountdown block.
    EXPECT_THAT(DashboardPage(TDashboard{}, false, 0, CountdownText(5400)),
                HasSubstr("<div class=\"dashcountdown\"><span class=\"countdown\""));
}

TEST(Overlay, ShowsEachWeighInForTheTimeItsAddressNamesWithinBounds) {
    struct TCase {
        const char* Asked;
        int Seconds;
    } cases[] = {{"", 15},  {"20", 20},      {" 30 ", 30}, {"1", 3},
                 {"-5", 3}, {"100000", 600}, {"abc", 15}};
    for (const auto& c : cases)
        EXPECT_EQ(OverlayShowSeconds(c.Asked), c.Seconds) << c.Asked;
    std::string page = OverlayPage(20);
    // The 20 s show time appears in the page script as 20000 milliseconds.
    EXPECT_THAT(page, HasSubstr("}, 20000);"));
    EXPECT_THAT(page, HasSubstr("new EventSource(\"getlastweighin\")"));
    EXPECT_THAT(page, HasSubstr("new EventSource(\"getoverallposistion\")"));
}

TEST(ResultsPages, EveryoneFollowsOnlyNetworkReadersScrollAndReloadWithoutScripts) {
    TCompRec record;
    record.Fragment(TResultsPage::Overall) = "OVERALL";
    record.Fragment(TResultsPage::DivTotal) = "DIVTOTAL";
    record.Fragment(TResultsPage::OnScale) = "ONSCALE";
    const std::string reload = "<noscript><meta http-equiv=\"refresh\" content=\"60\"></noscript>";
    auto follows = [](const char* route) {
        return HasSubstr(std::string("<div class=\"followed\" data-follow=\"") + route +
                         "\" data-every=\"3000\">");
    };
    // With the third argument true, the body follows the fragresults route every 3000 ms and has
    // no marquee, no script and no refresh.
    std::string local = ResultsPageBody(record, TResultsPage::Overall, true, true, 100);
    EXPECT_THAT(local, HasSubstr("OVERALL"));
    EXPECT_THAT(local, follows("fragresults"));
    EXPECT_THAT(local, Not(HasSubstr("<marquee")));
    EXPECT_THAT(local, Not(HasSubstr("<script>")));
    EXPECT_THAT(local, Not(HasSubstr("refresh")));
    // With the third argument false and scrolling on, the body scrolls in a marquee with delay 100
    // and reloads every 60 s through a noscript meta refresh.
    std::string network = ResultsPageBody(record, TResultsPage::Overall, false, true, 100);
    EXPECT_THAT(network, HasSubstr("scrolldelay=\"100\"><div class=\"reportupdated\""));
    EXPECT_THAT(network, HasSubstr("OVERALL</div></marquee>"));
    EXPECT_THAT(network, HasSubstr(reload));
    EXPECT_THAT(network, Not(HasSubstr("<script>"))) << "the shared script follows the page";
    std::string noScroll = ResultsPageBody(record, TResultsPage::Overall, false, false, 100);
    EXPECT_THAT(noScroll, Not(HasSubstr("<marquee")));
    EXPECT_THAT(noScroll, HasSubstr(reload));
    // The division totals page does not scroll even when scrolling is asked for. It still follows
    // its own route and reloads without scripts.
    std::string divisions = ResultsPageBody(record, TResultsPage::DivTotal, false, true, 100);
    EXPECT_THAT(divisions, Not(HasSubstr("<marquee")));
    EXPECT_THAT(divisions, follows("fragdivtotresult"));
    EXPECT_THAT(divisions, HasSubstr(reload));
    std::string onScale = ResultsPageBody(record, TResultsPage::OnScale, false, true, 100);
    EXPECT_THAT(onScale, HasSubstr("<fieldset><legend><tl>Last at the Scale</tl></legend>"));
    EXPECT_THAT(onScale, follows("fragonscale"));
    EXPECT_THAT(onScale, HasSubstr("ONSCALE</div>"));
    // The raw body starts with the results menu table, and the page fragment is followed directly
    // by a script.
    std::string raw = RawResultsBody(record, TResultsPage::OnScale);
    EXPECT_EQ(raw.rfind("<table class=\"resultsmenu\">", 0), 0u);
    EXPECT_THAT(raw, HasSubstr("ONSCALE<script>"));
}

TEST(ResultsPages, EveryPageButDivisionStandingsAndTheScaleScrollsForNetworkReaders) {
    // Of these pages, only the scale page and the division totals page stay still for network
    // readers with scrolling on.
    const std::pair<TResultsPage, bool> cases[] = {
        {TResultsPage::Overall, true},   {TResultsPage::Category, true},
        {TResultsPage::Weighed, true},   {TResultsPage::HeavyFish, true},
        {TResultsPage::HeavyBag, true},  {TResultsPage::OnScale, false},
        {TResultsPage::DivResult, true}, {TResultsPage::DivTotal, false},
    };
    TCompRec record;
    for (const auto& [page, scrolls] : cases) {
        std::string body = ResultsPageBody(record, page, false, true, 100);
        EXPECT_EQ(body.find("<marquee") != std::string::npos, scrolls) << static_cast<int>(page);
    }
}

class TeamProfiles : public ::testing::Test {
  protected:
    // Teams 4, 7 and 9 are created. Ann's text for team 4 has marked angler and scores parts, with
    // a CRLF inside the angler part. Bob's text for team 7 has no marked parts. Team 9 gets no
    // angler at all.
    void SetUp() override {
        comp.AddTeam({4, "Four"});
        comp.AddTeam({7, "Seven"});
        comp.AddTeam({9, "Nine"});
        comp.AddAngler(4, "Ann", "<angler>Ann\r\nfishes</angler>x<scores>12 wins</scores>");
        comp.AddAngler(7, "Bob", "no marked parts");
    }
    TResultsCompetition comp;
};

TEST_F(TeamProfiles, ModesPickThePartsOfTheAnglerText) {
    const std::string head = "<div class=\"topheader\">Four</div>";
    struct TCase {
        TProfileMode Mode;
        std::string Expected;
    } cases[] = {
        {TProfileMode::WholeText, head + "<angler>Annfishes</angler>x<scores>12 wins</scores>"},
        {TProfileMode::Angler, head + "<angler>Annfishes</angler>"},
        {TProfileMode::Scores, head + "<scores>12 wins</scores>"},
        {TProfileMode::SideBySide,
         head + "<table><tr><td width=\"50%\" valign=\"top\"><angler>Annfishes"
                "</angler></td><td width=\"50%\" valign=\"top\"><scores>12 wins"
                "</scores></td></tr></table>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TeamInformation(comp.File(), "4", c.Mode), c.Expected)
            << static_cast<int>(c.Mode);
    // Text without marked parts gives an empty angler element after the team's name.
    EXPECT_EQ(TeamInformation(comp.File(), "7", TProfileMode::Angler),
              "<div class=\"topheader\">Seven</div><angler></angler>");
    // A team without anglers still shows its name.
    EXPECT_EQ(TeamInformation(comp.File(), "9", TProfileMode::Scores),
              "<div class=\"topheader\">Nine</div><scores></scores>");
}

TEST_F(TeamProfiles, UnknownOrMalformedTeamIdsGiveNothing) {
    // An id that names no team, an empty id, or an id with extra words or quotes gives an empty
    // string.
    for (const char* id : {"5", "", "4 or 1=1", "4'--"})
        EXPECT_EQ(TeamInformation(comp.File(), id, TProfileMode::SideBySide), "") << id;
}

TEST_F(TeamProfiles, RotationShowsEveryTeamInTurnAndStartsAgain) {
    TCompRec record = comp.Record();
    // The record lists the team ids in the order 4, 7, 9.
    ASSERT_EQ(record.TeamIDs, "4,7,9");
    std::vector<std::string> shown;
    for (int i = 0; i < 4; ++i) {
        // Successive calls on the same record step through TeamIDs, so the fourth call wraps back
        // to team 4.
        std::string profile = NextTeamInformation(record, comp.File());
        shown.push_back(profile.substr(0, profile.find("</div>")));
    }
    const std::string h = "<div class=\"topheader\">";
    EXPECT_EQ(shown, (std::vector<std::string>{h + "Four", h + "Seven", h + "Nine", h + "Four"}));
    TCompRec empty;
    // A record with no team ids gives an empty string.
    EXPECT_EQ(NextTeamInformation(empty, comp.File()), "");
}

} // namespace
} // namespace ws
