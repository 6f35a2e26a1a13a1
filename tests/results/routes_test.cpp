/*
 * Exercises the results routes by finding each one by name in the tables from ResultsPageRoutes
 * and ResultsDataRoutes and calling its handler with a local request. Handlers read the published
 * current competition and display state, so each test publishes what it needs first. Each test
 * that publishes a competition clears it again with an empty publish, so the next test does not
 * see it. The discard fixture also installs station hooks whose refresh runs on the calling
 * thread, so the refreshed dashboard and fragments can be checked right after a call returns.
 */
#include "results/routes.h"
#include "testkit/text_checks.h"

#include "competition/audit_log.h"
#include "competition/current_competition.h"
#include "competition/refresh_after_change.h"
#include "competition/station_hooks.h"
#include "results/dashboard.h"
#include "results/refresh.h"
#include "support/settings.h"
#include "testkit/results_competition.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace ws {
namespace {

using testkit::TResultsCompetition;

// Returns the first route with exactly this name, or nullptr; the pointer points into routes and
// is valid only while that vector lives.
const TRoute* Find(const std::vector<TRoute>& routes, const std::string& name) {
    for (const auto& route : routes)
        if (route.Name == name) return &route;
    return nullptr;
}

// Builds a request whose Document is the route name and whose Params are the given strings, and
// returns the handler's body while the handler fills response. A missing route records a failure
// and returns an empty body instead of aborting, so the remaining checks still run.
std::string Call(const std::vector<TRoute>& routes, const std::string& name,
                 TPageResponse& response, std::vector<std::string> params = {}) {
    const TRoute* route = Find(routes, name);
    if (!route) {
        ADD_FAILURE() << "no route " << name;
        return {};
    }
    TPageRequest request;
    request.Document = name;
    request.Params = std::move(params);
    // Every call through this helper looks like one made from the station itself.
    request.IsLocal = true;
    return route->Handler(request, response);
}

// Besides uniqueness, only listdiscard, discard and prizegiving may be Local; every other route in
// either table must be Any.
TEST(ResultsRoutes, EveryNameOnceWithItsAccess) {
    auto pages = ResultsPageRoutes();
    auto data = ResultsDataRoutes();
    std::set<std::string> names;
    for (const auto* table : {&pages, &data})
        for (const auto& route : *table) {
            // set::insert reports false for a name already seen, so a name repeated within one
            // table or across both fails here.
            EXPECT_TRUE(names.insert(route.Name).second) << route.Name;
            bool local = route.Name == "listdiscard" || route.Name == "discard" ||
                         route.Name == "prizegiving";
            EXPECT_EQ(route.Access, local ? TAccess::Local : TAccess::Any) << route.Name;
        }
    for (const char* name : {"results", "dashboard", "", "home", "currentweight", "teamprofile"})
        EXPECT_NE(Find(pages, name), nullptr) << name;
    for (const char* name : {"rawresults", "rawdivtotresult", "getoverallposistion", "getscale",
                             "getweightonscale", "getteamprofile2", "getthecurrenttime"})
        EXPECT_NE(Find(data, name), nullptr) << name;
}

// Screens and bookmarks ask for these names: each page and its raw form show their own fragment.
TEST(ResultsRoutes, EachPageAndItsRawFormShowTheirOwnFragment) {
    struct TCase {
        const char* Route;
        const char* Raw;
        TResultsPage Page;
    };
    const TCase cases[] = {
        {"results", "rawresults", TResultsPage::Overall},
        {"catresults", "rawcatresults", TResultsPage::Category},
        {"weighed", "rawweighed", TResultsPage::Weighed},
        {"heavyfish", "rawheavyfish", TResultsPage::HeavyFish},
        {"heavybag", "rawheavybag", TResultsPage::HeavyBag},
        {"onscale", "rawonscale", TResultsPage::OnScale},
        {"divresult", "rawdivresult", TResultsPage::DivResult},
        {"divtotresult", "rawdivtotresult", TResultsPage::DivTotal},
    };
    // Each page's fragment is a marker naming its own route, so a handler that serves the wrong
    // page shows the wrong marker.
    TCompRec record;
    for (const TCase& c : cases)
        record.Fragment(c.Page) = std::string("[fragment of ") + c.Route + "]";
    PublishCurrentCompetition({"", record});
    for (const TCase& c : cases) {
        TPageResponse response;
        std::string own = std::string("[fragment of ") + c.Route + "]";
        for (const auto& [routes, name] :
             {std::pair{ResultsPageRoutes(), c.Route}, std::pair{ResultsDataRoutes(), c.Raw}}) {
            ASSERT_NE(Find(routes, name), nullptr) << name;
            EXPECT_TRUE(Find(routes, name)->Cached) << name;
            std::string body = Call(routes, name, response);
            EXPECT_THAT(body, HasSubstr(own)) << name;
            // The first marker in the body must be this route's own; if another page's fragment
            // came before it, the two positions differ.
            EXPECT_EQ(body.find("[fragment of "), body.find(own)) << name << " shows another";
        }
    }
    // An empty competition resets the shared state for the tests that follow.
    PublishCurrentCompetition({});
}

TEST(ResultsRoutes, EventAnswersAreOneServerSentEvent) {
    // The dashboard text "abc" must come back as "retry:3000\ndata:abc\n\n": a retry field, one
    // data line, and the blank line that ends a Server-Sent Event.
    UpdateDisplayState([](TDisplayState& state) { state.Dashboard.OverallPositions = "abc"; });
    TPageResponse response;
    std::string answer = Call(ResultsDataRoutes(), "getoverallposistion", response);
    EXPECT_EQ(answer, "retry:3000\ndata:abc\n\n");
    EXPECT_EQ(response.ContentType, "text/event-stream");
    EXPECT_EQ(response.Headers,
              (std::vector<std::string>{"Cache-Control: no-cache", "Expires:-1"}));
}

TEST(ResultsRoutes, TheCurrentTimeWithOrWithoutStartAndEnd) {
    TPageResponse response;
    std::string timeOnly = Call(ResultsDataRoutes(), "getthecurrenttime", response, {"showall=0"});
    // regex_match needs the whole body to be the time, so showall=0 allows nothing but HH:MM:SS.
    EXPECT_TRUE(std::regex_match(timeOnly, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}"))) << timeOnly;
    std::string all = Call(ResultsDataRoutes(), "getthecurrenttime", response, {"showall=-1"});
    EXPECT_THAT(all, HasSubstr("<table id=\"startendtimes\">")) << all;
}

// Two scoring teams, Alpha with 30 and Bravo with 10, published with their file so the discard
// route can change the database.
class DiscardPage : public ::testing::Test {
  protected:
    void SetUp() override {
        comp.AddScoringTeam({1, "Alpha"}, 30);
        comp.AddScoringTeam({2, "Bravo"}, 10);
        PublishCurrentCompetition({comp.File(), comp.Record()});
        // As the station installs it, without its worker: the refresh runs on this thread.
        InstallStationHooks({.RefreshResultsAndDashboard = RefreshResultsAndDashboard});
    }
    void TearDown() override {
        // Removing the hooks keeps later tests from triggering refreshes.
        InstallStationHooks({});
        PublishCurrentCompetition({});
    }
    std::string Discard(std::vector<std::string> params) {
        TPageResponse response;
        return Call(ResultsPageRoutes(), "discard", response, std::move(params));
    }
    TResultsCompetition comp;
};

TEST_F(DiscardPage, TogglesRefreshesAndShowsTheList) {
    // Params are the weigh-in id and its current discard state: state 0 discards it, and the page
    // then offers discard?1|1 to restore it.
    std::string page = Discard({"1", "0"});
    EXPECT_EQ(comp.Value("SELECT W_DISCARD FROM WEIGHIN WHERE W_ID = 1"), "1");
    EXPECT_EQ(page.rfind("<div class=\"topheader\"><tl>Change Discards</tl></div>", 0), 0u);
    EXPECT_THAT(page,
                HasSubstr("YES <a class=\"discardlink\" href=\"discard?1|1\"><tl>Restore</tl></a>"))
        << page;
    EXPECT_THAT(page, HasSubstr("href=\"audittrail\""));
    // Alpha's only weigh-in is discarded, so the refreshed dashboard no longer shows Alpha at 30;
    // this holds only because the hook ran before Discard returned.
    EXPECT_THAT(DisplayState()->Dashboard.OverallPositions, Not(HasSubstr("Alpha</td><td>30")));
    Discard({"1", "1"});
    EXPECT_EQ(comp.Value("SELECT W_DISCARD FROM WEIGHIN WHERE W_ID = 1"), "0");
    EXPECT_THAT(CurrentCompetition()->CompInfo.Fragment(TResultsPage::HeavyFish),
                HasSubstr("Alpha"));
    // A stale link (state already 0) changes nothing and writes nothing.
    Discard({"1", "1"});
    auto trail = ReadAudit(comp.File());
    // Two entries, not three, because the stale link wrote nothing.
    ASSERT_EQ(trail.size(), 2u);
    EXPECT_EQ(trail[0].Kind, "discard");
    EXPECT_EQ(trail[1].Kind, "restore");
    EXPECT_THAT(trail[0].What, HasSubstr("weigh-in 1: Alpha")) << trail[0].What;
}

TEST_F(DiscardPage, RefusesAnIdThatIsNoNumber) {
    // Ids that are not plain numbers must leave every W_DISCARD at 0 yet still render the list
    // page; a request with no params must change nothing either.
    for (std::vector<std::string> params :
         {std::vector<std::string>{"1 or 1=1", "0"}, {"1;", "0"}, {"x", "0"}}) {
        std::string page = Discard(params);
        EXPECT_EQ(comp.Value("SELECT SUM(W_DISCARD) FROM WEIGHIN"), "0") << params[0];
        EXPECT_THAT(page, HasSubstr("Change Discards"));
    }
    Discard({});
    EXPECT_EQ(comp.Value("SELECT SUM(W_DISCARD) FROM WEIGHIN"), "0");
}

TEST(ResultsRoutes, ClockPageIsTheDefault) {
    TPageRequest request;
    TPageResponse response;
    // The handler is called directly with an empty request.
    std::string body = ClockPageBody(request, response);
    EXPECT_THAT(body, HasSubstr("<legend><tl>Current Time</tl></legend>"));
    EXPECT_THAT(body, HasSubstr("startendtimes"));
}

} // namespace
} // namespace ws

namespace ws {
namespace {

// Three teams are shown in turn; after two pages a refresh runs, and the rotation must continue
// with Nine and then wrap round to Four instead of starting over.
TEST(ResultsRoutes, RotatingProfilesKeepTheirPlaceAcrossARefresh) {
    TResultsCompetition comp;
    for (auto [id, name] : {std::pair{4, "Four"}, {7, "Seven"}, {9, "Nine"}})
        comp.AddScoringTeam({id, name}, 10);
    PublishCurrentCompetition({comp.File(), comp.Record()});
    auto next = [] {
        TPageResponse response;
        std::string page = Call(ResultsPageRoutes(), "shownextteaminfo", response);
        // Each rotating page reloads itself every 10000 ms.
        EXPECT_TRUE(page.find("setInterval(\"autoRefresh()\", 10000);") != std::string::npos);
        // The offset 11 is the length of topheader"> so the team name starts right after it and
        // runs to the first closing div.
        auto start = page.find("topheader\">") + 11;
        return page.substr(start, page.find("</div>") - start);
    };
    std::vector<std::string> shown{next(), next()};
    RefreshResultsAndDashboard(comp.File());
    shown.push_back(next());
    shown.push_back(next());
    EXPECT_EQ(shown, (std::vector<std::string>{"Four", "Seven", "Nine", "Four"}));
    PublishCurrentCompetition({});
}

} // namespace
} // namespace ws
