/*
 * Tests the results refresh path. TryRebuildResultsFragments fills the HTML fragments of a
 * TCompRec and writes tour points into TEAM, and a results lock already held elsewhere makes it
 * give up. ResultsMenu builds the page links. RefreshResultsAndDashboard publishes into the shared
 * current competition and display state. The CurrentCompetitionRefresh fixture publishes a filled
 * competition before each test and publishes an empty one afterwards, because those tests read and
 * change that global state. The last test races a refresh blocked inside the database against
 * RefreshAfterChange and checks which record is published in the end.
 */
#include "db/fb_connection.h"
#include "results/results_fragments.h"
#include "testkit/text_checks.h"

#include "competition/current_competition.h"
#include "competition/refresh_after_change.h"
#include "competition/station_hooks.h"
#include "results/dashboard.h"
#include "results/refresh.h"
#include "scoring/results_lock.h"
#include "testkit/results_competition.h"

#include <gtest/gtest.h>

#include <thread>

namespace ws {
namespace {

using testkit::TResultsCompetition;

// A competition with a tour scale, two teams and a last weigh-in by Bravo.
void Fill(const TResultsCompetition& comp) {
    // The venue appears in every fragment heading checked below.
    comp.SetVenue("Lake Side");
    // With max=100 on the tour scale, the first test expects the leading team to receive 100 tour
    // points.
    comp.SetRules("max=100\nmin=0\npointintervals=[1,100,1]\n");
    comp.AddTeam({1, "Alpha", "ADULT", "North"});
    comp.AddTeam({2, "Bravo", "JUNIOR", "South"});
    comp.AddWeighIn({.Team = 1, .Weight = 3, .Points = 30});
    // Bravo's weigh-in is inserted last and uses species 2. That is why the on-scale fragment,
    // LastWeighInID "2", LastWeighedTeam and LastWeighedSpecies all point at Bravo and CARP.
    comp.AddWeighIn({.Team = 2, .Species = 2, .Weight = 1.25, .Points = 10});
}

TEST(TryRebuildResultsFragments, RebuildsEveryFragmentAndTheTourPoints) {
    TResultsCompetition comp;
    Fill(comp);
    TCompRec record = comp.Record();
    // The rebuild fills the passed record in place and returns true once it has done so.
    ASSERT_TRUE(TryRebuildResultsFragments(comp.File(), record));
    // Alpha leads with 30 points against Bravo's 10, so it receives the scale's top value of 100.
    EXPECT_EQ(comp.Value("SELECT T_GPPOINTS FROM TEAM WHERE T_ID = 1"), "100");
    EXPECT_THAT(record.Fragment(TResultsPage::Overall),
                HasSubstr("<tl>Overall Team Results</tl> Lake Side</div>"));
    EXPECT_THAT(record.Fragment(TResultsPage::Category), HasSubstr("<tl>Category Results</tl>"));
    EXPECT_THAT(record.Fragment(TResultsPage::DivResult),
                HasSubstr("<tl>Team Points by Division</tl>"));
    EXPECT_THAT(record.Fragment(TResultsPage::DivTotal),
                HasSubstr("<tl>Divisional Standings</tl>"));
    for (const std::string* fragment :
         {&record.Fragment(TResultsPage::Overall), &record.Fragment(TResultsPage::Category),
          &record.Fragment(TResultsPage::DivResult), &record.Fragment(TResultsPage::DivTotal)})
        EXPECT_THAT(*fragment, HasSubstr("<tl>Competition Statistics</tl> Lake Side")) << *fragment;
    // The weigh-in list starts with the statistics.
    EXPECT_EQ(record.Fragment(TResultsPage::Weighed)
                  .find("<div class=\"topheader\"><tl>Competition Statistics"),
              0u);
    EXPECT_THAT(record.Fragment(TResultsPage::Weighed), HasSubstr("<tl>Already Weighed</tl>"));
    for (const char* title :
         {"Heaviest Fish Overall", "Heaviest Fish by Category", "Heaviest Fish by Species"})
        EXPECT_THAT(record.Fragment(TResultsPage::HeavyFish), HasSubstr(title));
    for (const char* title :
         {"Heaviest Bag Overall", "Heaviest Bag by Category", "Heaviest Daily Bag", "Top TEN Bags"})
        EXPECT_THAT(record.Fragment(TResultsPage::HeavyBag), HasSubstr(title));
    // rfind with start 0 checks that the fragment begins with this opening, not just that it
    // contains it.
    EXPECT_EQ(record.Fragment(TResultsPage::OnScale).rfind("<div><table>", 0), 0u);
    EXPECT_THAT(record.Fragment(TResultsPage::OnScale),
                HasSubstr("<tr><td><tl>TEAM</tl></td><td>Bravo</td></tr>"));
    // LastWeighedTeam and LastWeighedSpecies take no arguments, so the rebuild must leave these
    // values in shared state.
    EXPECT_EQ(record.LastWeighInID, "2");
    EXPECT_EQ(LastWeighedTeam(), "Bravo");
    EXPECT_EQ(LastWeighedSpecies(), "CARP");
}

TEST(TryRebuildResultsFragments, ABusyLockLeavesTheFragmentsAsTheyWere) {
    TResultsCompetition comp;
    Fill(comp);
    TCompRec record = comp.Record();
    record.Fragment(TResultsPage::Overall) = "before";
    bool refreshed = true;
    {
        // The lock is held on this thread while the rebuild runs on another, so the rebuild's
        // attempt to take it contends with this hold. The thread is joined before the guard leaves
        // scope, so the lock stays held for the whole attempt.
        TResultsLockGuard held = TryLockResults();
        ASSERT_TRUE(held.owns_lock());
        std::thread other([&] { refreshed = TryRebuildResultsFragments(comp.File(), record); });
        other.join();
    }
    // A rebuild refused by the lock returns false, leaves the record's fragments alone and writes
    // no tour points, so T_GPPOINTS keeps its initial 0.
    EXPECT_FALSE(refreshed);
    EXPECT_EQ(record.Fragment(TResultsPage::Overall), "before");
    EXPECT_EQ(comp.Value("SELECT T_GPPOINTS FROM TEAM WHERE T_ID = 1"), "0");
}

TEST(TryRebuildResultsFragments, WithoutWeighInsTheOnScaleTableIsEmpty) {
    TResultsCompetition comp;
    comp.AddTeam({1, "Alpha"});
    TCompRec record = comp.Record();
    ASSERT_TRUE(TryRebuildResultsFragments(comp.File(), record));
    // With no weigh-in there is no last team, so the on-scale fragment is an empty div and
    // LastWeighedTable returns "".
    EXPECT_EQ(record.Fragment(TResultsPage::OnScale), "<div></div>");
    EXPECT_EQ(LastWeighedTable(comp.File()), "");
}

TEST(ResultsMenu, LinksCarryThePrefix) {
    // The prefix is put verbatim in front of each page path, and each menu cell begins on a new
    // "\r\n" line.
    std::string menu = ResultsMenu("http://example/");
    EXPECT_EQ(menu.rfind("<table class=\"resultsmenu\"><tr>\r\n", 0), 0u);
    EXPECT_THAT(menu,
                HasSubstr("<td><a href=\"http://example/results\"><tl>Overall Standings</tl></a>"
                          "</td>\r\n<td><a href=\"http://example/catresults\">"));
    EXPECT_THAT(menu, HasSubstr("http://example/compinfo\"><tl>Competition Info</tl></a></td>\r\n"
                                "</tr></table>"));
}

TEST(ResultsMenu, ListsEveryPageInItsOrder) {
    // The full expected string fixes all nine pages, their titles and their order; any change to
    // the menu must be mirrored here.
    EXPECT_EQ(ResultsMenu("g/"),
              "<table class=\"resultsmenu\"><tr>"
              "\r\n<td><a href=\"g/results\"><tl>Overall Standings</tl></a></td>"
              "\r\n<td><a href=\"g/catresults\"><tl>Category Standings</tl></a></td>"
              "\r\n<td><a href=\"g/heavybag\"><tl>Heaviest Bag</tl></a></td>"
              "\r\n<td><a href=\"g/heavyfish\"><tl>Heaviest Fish</tl></a></td>"
              "\r\n<td><a href=\"g/divresult\"><tl>Points by Division</tl></a></td>"
              "\r\n<td><a href=\"g/divtotresult\"><tl>Divisional Standings</tl></a></td>"
              "\r\n<td><a href=\"g/weighed\"><tl>Who has Weighed</tl></a></td>"
              "\r\n<td><a href=\"g/onscale\"><tl>Last at the Scale</tl></a></td>"
              "\r\n<td><a href=\"g/compinfo\"><tl>Competition Info</tl></a></td>"
              "\r\n</tr></table>");
}

class CurrentCompetitionRefresh : public ::testing::Test {
  protected:
    void SetUp() override {
        Fill(comp);
        // Each test starts with the filled competition published as current. TearDown publishes an
        // empty one, so no test inherits another's published state.
        PublishCurrentCompetition({comp.File(), comp.Record()});
    }
    void TearDown() override { PublishCurrentCompetition({}); }
    TResultsCompetition comp;
};

TEST_F(CurrentCompetitionRefresh, PublishesFragmentsAndReplacesTheWholeDashboard) {
    // Stale values are seeded first so the checks can show that the refresh replaces the whole
    // dashboard instead of merging fields into it.
    UpdateDisplayState([](TDisplayState& state) {
        state.Dashboard.TeamProfile = "old profile";
        state.Dashboard.TeamDailyTotal = "old daily";
    });
    RefreshResultsAndDashboard(comp.File());
    const TCompRec& published = CurrentCompetition()->CompInfo;
    EXPECT_THAT(published.Fragment(TResultsPage::Overall), HasSubstr("Alpha"));
    EXPECT_EQ(published.LastWeighInID, "2");
    const TDashboard& dashboard = DisplayState()->Dashboard;
    EXPECT_EQ(dashboard.TeamProfile, "");
    EXPECT_EQ(dashboard.TeamDailyTotal, "");
    EXPECT_THAT(dashboard.ScaleInfo, HasSubstr("<td>Bravo</td>")) << dashboard.ScaleInfo;
    // Each overall row holds the position, the team and the total: Alpha is first with 30.
    EXPECT_THAT(dashboard.OverallPositions, HasSubstr("<td>1</td><td>Alpha</td><td>30</td>"))
        << dashboard.OverallPositions;
    EXPECT_THAT(dashboard.CategoryWinners, HasSubstr("Alpha"));
    EXPECT_THAT(dashboard.HeaviestFish, HasSubstr("Alpha"));
    EXPECT_THAT(dashboard.DivisionStandings, HasSubstr("North"));
    // Dashboard division standings must show the division name without "<flag" markup.
    EXPECT_THAT(dashboard.DivisionStandings, Not(HasSubstr("<flag")));
    EXPECT_THAT(dashboard.DivisionDetail, HasSubstr("<th><center><tl>GP</tl></center></th>"));
    EXPECT_THAT(dashboard.EverybodyDetail, HasSubstr("Bravo"));
    // Unlike the report fragments, which separate lines with "\r\n", none of these dashboard
    // fields may contain a CR or LF.
    for (const std::string* field :
         {&dashboard.OverallPositions, &dashboard.DailyBags, &dashboard.HeaviestFish,
          &dashboard.DivisionStandings, &dashboard.CategoryWinners, &dashboard.ScaleInfo,
          &dashboard.Everybody, &dashboard.DivisionDetail, &dashboard.EverybodyDetail})
        EXPECT_EQ(field->find_first_of("\r\n"), std::string::npos) << *field;
}

TEST_F(CurrentCompetitionRefresh, APlusInATeamNameReachesTheScreens) {
    // A plus sign in a team name must reach the scale and detail screens unchanged.
    comp.Exec("UPDATE TEAM SET T_NAME = 'B+2 Crew' WHERE T_ID = 2");
    RefreshResultsAndDashboard(comp.File());
    const TDashboard& dashboard = DisplayState()->Dashboard;
    EXPECT_THAT(dashboard.ScaleInfo, HasSubstr("<td>B+2 Crew</td>")) << dashboard.ScaleInfo;
    EXPECT_THAT(dashboard.EverybodyDetail, HasSubstr("B+2 Crew")) << dashboard.EverybodyDetail;
}

// The first refresh publishes Alpha in the lead. Discarding Alpha's only weigh-in leaves Bravo's
// 10 on top and removes Alpha from the heaviest-fish fragment.
TEST_F(CurrentCompetitionRefresh, ADiscardMovesTheStandings) {
    RefreshResultsAndDashboard(comp.File());
    comp.Exec("UPDATE WEIGHIN SET W_DISCARD = 1 WHERE W_TEAM_LINK = 1");
    RefreshResultsAndDashboard(comp.File());
    EXPECT_THAT(DisplayState()->Dashboard.OverallPositions,
                HasSubstr("<td>1</td><td>Bravo</td><td>10</td>"))
        << DisplayState()->Dashboard.OverallPositions;
    EXPECT_THAT(CurrentCompetition()->CompInfo.Fragment(TResultsPage::HeavyFish),
                Not(HasSubstr("Alpha")));
}

TEST_F(CurrentCompetitionRefresh, AnotherFileLeavesTheDisplaysAlone) {
    RefreshResultsAndDashboard(comp.File());
    TResultsCompetition other;
    // The stranger's 99 points would lead if its file were mistaken for the current one.
    other.AddScoringTeam({1, "Stranger"}, 99);
    RefreshResultsAndDashboard(other.File());
    EXPECT_THAT(DisplayState()->Dashboard.OverallPositions, Not(HasSubstr("Stranger")));
    EXPECT_THAT(CurrentCompetition()->CompInfo.Fragment(TResultsPage::Overall),
                Not(HasSubstr("Stranger")));
    // A refresh of a file other than the published one changes neither the dashboard, the
    // fragments nor the published file name.
    EXPECT_EQ(CurrentCompetition()->CompFile, comp.File());
}

// A refresh held open in the database (its tour points wait for a row another transaction has
// locked) while the record is reloaded after a change: its late publication must not bring the
// older record back.
TEST_F(CurrentCompetitionRefresh, ARefreshHeldOpenDoesNotUndoChangesMadeMeanwhile) {
    // The station hooks are given RefreshResultsAndDashboard for this test only and are cleared
    // before the checks.
    InstallStationHooks({.RefreshResultsAndDashboard = RefreshResultsAndDashboard});
    // The blocker's open transaction holds team 1's row. The held refresh's tour-point write waits
    // on that row until the Rollback below.
    TfbConnection blocker(DatabaseInfoFor(comp.File()));
    ASSERT_TRUE(blocker.ExecSQL("UPDATE TEAM SET T_GPPOINTS = 1 WHERE T_ID = 1"))
        << blocker.ErrorMessage();
    std::thread held([&] { RefreshResultsAndDashboard(comp.File()); });
    // Wait until the held refresh owns the results lock (and so has read the record).
    for (;;) {
        TResultsLockGuard probe = TryLockResults();
        if (!probe.owns_lock()) break;
        probe.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Each change is followed by RefreshAfterChange while the held refresh is still blocked. Both
    // changes must survive that refresh's later publication.
    comp.AddTeam({3, "Charlie", "ADULT", "North"});
    RefreshAfterChange(comp.File());
    comp.SetRules("max=100\nmin=0\npointintervals=[1,100,1]\nexpression=numfish * 7\n");
    RefreshAfterChange(comp.File());
    // Rolling back frees team 1's row, so the held refresh can finish before the join.
    blocker.Rollback();
    held.join();
    InstallStationHooks({});

    const TCompRec& published = CurrentCompetition()->CompInfo;
    // The published record must carry the newer team list and expression. Its overall fragment
    // must still contain Alpha, which shows the late refresh did publish its results.
    EXPECT_THAT(published.TeamList, HasSubstr("Charlie")) << published.TeamList;
    EXPECT_EQ(published.Expression, "numfish * 7");
    EXPECT_THAT(published.Fragment(TResultsPage::Overall), HasSubstr("Alpha"))
        << "the held refresh still published";
}

} // namespace
} // namespace ws
