/*
 * Builds real competition files and runs ResultsReport for each TReportKind, then reads the HTML
 * back with the regex helpers for positions, header texts and team cells. The tests cover tied
 * values sharing positions, ordering by tour points in both directions, numbering that restarts
 * per category, columns switched on and off by the rules, team names with anglers, discards,
 * weigh-ins without fish, and division subtotals. ReportTableLines is tested directly with a query
 * whose second row fails to fetch. The last two tests change shared translators and published
 * settings and put them back after producing their reports.
 */
#include "db/fb_connection.h"
#include "results/results_report.h"
#include "testkit/text_checks.h"

#include "results/report_table.h"

#include "report_html.h"
#include "support/settings.h"
#include "support/translate.h"
#include "testkit/results_competition.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

using testkit::Count;
using testkit::FirstCells;
using testkit::Headers;
using testkit::Positions;
using testkit::TResultsCompetition;

using TNames = std::vector<std::string>;

// Totals 50, 50, 40, 40, 30 give positions 1, 1, 3, 3, 5. A tied row takes the position of the
// first row of its group, and the next distinct value takes its own row number.
TEST(ResultsReport, EqualRankingValuesSharePositionsAndSkipPlaces) {
    TResultsCompetition comp;
    comp.SetRules("max=0\n");
    comp.AddScoringTeam({1, "Alpha"}, 50);
    comp.AddScoringTeam({2, "Bravo"}, 50);
    comp.AddScoringTeam({3, "Charlie"}, 40);
    comp.AddScoringTeam({4, "Delta"}, 40);
    comp.AddScoringTeam({5, "Echo"}, 30);
    std::string html = ResultsReport(comp.File(), TReportKind::rkOverall, comp.Record());
    EXPECT_EQ(Positions(html), TNames({"1", "1", "3", "3", "5"})) << html;
}

// Tour points 1, 1, 3 under gptype=1 decide the ranking. Alpha and Bravo tie at position 1, and
// Charlie is third even though totals alone would not tie anyone.
TEST(ResultsReport, WithATourScaleTourPointsDecidePositions) {
    TResultsCompetition comp;
    comp.SetRules("max=100\ngptype=1\n");
    comp.AddScoringTeam({1, "Alpha"}, 50);
    comp.AddScoringTeam({2, "Bravo"}, 40);
    comp.AddScoringTeam({3, "Charlie"}, 30);
    comp.Exec("UPDATE TEAM SET T_GPPOINTS = 1 WHERE T_ID < 3");
    comp.Exec("UPDATE TEAM SET T_GPPOINTS = 3 WHERE T_ID = 3");
    std::string html = ResultsReport(comp.File(), TReportKind::rkOverall, comp.Record());
    EXPECT_EQ(FirstCells(html), TNames({"Alpha", "Bravo", "Charlie"}));
    EXPECT_EQ(Positions(html), TNames({"1", "1", "3"}));
}

// ADULT totals 50, 40, 40 give 1, 2, 2, and numbering starts again at 1 for the first JUNIOR team.
TEST(ResultsReport, CategoryRankingRestartsAfterATiedCategory) {
    TResultsCompetition comp;
    comp.SetRules("max=0\n");
    comp.AddScoringTeam({1, "A1", "ADULT"}, 50);
    comp.AddScoringTeam({2, "A2", "ADULT"}, 40);
    comp.AddScoringTeam({3, "A3", "ADULT"}, 40);
    comp.AddScoringTeam({4, "J1", "JUNIOR"}, 30);
    comp.AddScoringTeam({5, "J2", "JUNIOR"}, 20);
    std::string html = ResultsReport(comp.File(), TReportKind::rkCategory, comp.Record());
    EXPECT_EQ(FirstCells(html), TNames({"A1", "A2", "A3", "J1", "J2"}));
    EXPECT_EQ(Positions(html), TNames({"1", "2", "2", "1", "2"}));
}

// Each team has one fish of each species, four weigh-ins in all. Only the by-category kinds
// restart their numbering: fish 1, 2 per category, and bags 1 and 1 because each category has a
// single team.
TEST(ResultsReport, NumberingRestartsPerCategoryOnlyWhereItShould) {
    TResultsCompetition comp;
    comp.AddTeam({1, "A1", "ADULT"});
    comp.AddTeam({2, "J1", "JUNIOR"});
    comp.AddWeighIn({.Team = 1, .Species = 1, .Weight = 3, .Points = 5});
    comp.AddWeighIn({.Team = 1, .Species = 2, .Weight = 2, .Points = 5});
    comp.AddWeighIn({.Team = 2, .Species = 1, .Weight = 4, .Points = 5});
    comp.AddWeighIn({.Team = 2, .Species = 2, .Weight = 1, .Points = 5});
    TCompRec record = comp.Record();
    struct TCase {
        TReportKind Kind;
        TNames Expected;
    } cases[] = {
        {TReportKind::rkHeaviestFish, {"1", "2", "3", "4"}},
        {TReportKind::rkHeaviestFishByCategory, {"1", "2", "1", "2"}},
        {TReportKind::rkHeaviestFishBySpecies, {"1", "2", "3", "4"}},
        {TReportKind::rkHeaviestBag, {"1", "2"}},
        {TReportKind::rkHeaviestBagByCategory, {"1", "1"}},
    };
    for (const auto& c : cases) {
        std::string html = ResultsReport(comp.File(), c.Kind, record);
        EXPECT_EQ(Positions(html), c.Expected) << "kind " << static_cast<int>(c.Kind) << "\n"
                                               << html;
    }
}

// Weigh-in lists and statistics still use the team result table but have no POS header, while a
// ranked kind such as heaviest bag does.
TEST(ResultsReport, WeighInListsAndStatisticsHaveNoPositionColumn) {
    TResultsCompetition comp;
    comp.AddScoringTeam({1, "Alpha"}, 10);
    TCompRec record = comp.Record();
    for (TReportKind kind :
         {TReportKind::rkWeighed, TReportKind::rkDiscardList, TReportKind::rkStatistics}) {
        std::string html = ResultsReport(comp.File(), kind, record);
        EXPECT_NE(html.find("teamresulttable"), std::string::npos) << static_cast<int>(kind);
        EXPECT_EQ(html.find("<tl>POS</tl>"), std::string::npos) << static_cast<int>(kind);
    }
    EXPECT_NE(ResultsReport(comp.File(), TReportKind::rkHeaviestBag, record).find("<tl>POS</tl>"),
              std::string::npos);
}

TEST(ResultsReport, OptionalColumnsFollowTheRules) {
    TResultsCompetition comp;
    // Fish weight is on while dead fish, short fish and fish length are off. Bravo weighs in a day
    // after Alpha, so the overall report gets two day groups (F, W, P for each day) and no DEAD or
    // length columns.
    comp.SetRules("deadfish=0\nshortfish=0\nfishlength=0\nfishweight=1\n");
    comp.AddScoringTeam({1, "Alpha"}, 10);
    comp.AddTeam({2, "Bravo"});
    comp.AddWeighIn({.Team = 2, .Points = 5, .When = "2026-06-02 09:00:00"});
    TCompRec record = comp.Record();
    TNames overall = Headers(ResultsReport(comp.File(), TReportKind::rkOverall, record));
    EXPECT_EQ(overall, TNames({"POS", "TEAM", "TAG", "DIVISION", "CATEGORY", "F1", "W1", "P1", "F2",
                               "W2", "P2", "POINTS", "RESULTS"}));
    TNames category = Headers(ResultsReport(comp.File(), TReportKind::rkCategory, record));
    EXPECT_NE(std::find(category.begin(), category.end(), "WEIGHT"), category.end());
    EXPECT_EQ(std::find(category.begin(), category.end(), "DEAD"), category.end());
}

TEST(ResultsReport, WithoutWeighInsThereAreNoDayColumns) {
    TResultsCompetition comp;
    // A team with no weigh-in is still listed, but the overall headers lose every day column.
    comp.AddTeam({1, "Tagged", "", "", "7"});
    std::string html = ResultsReport(comp.File(), TReportKind::rkOverall, comp.Record());
    EXPECT_EQ(Headers(html),
              TNames({"POS", "TEAM", "TAG", "DIVISION", "CATEGORY", "POINTS", "RESULTS"}));
    EXPECT_EQ(FirstCells(html), TNames({"Tagged"}));
}

// Total points and tour points run opposite ways, so the order shows which one counts.
TEST(ResultsReport, OrderFollowsTourPointsAndTheirDirection) {
    TResultsCompetition comp;
    comp.AddScoringTeam({1, "Most"}, 30);
    comp.AddScoringTeam({2, "Middle"}, 20);
    comp.AddScoringTeam({3, "Least"}, 10);
    // Setting tour points to the team id gives Most 1, Middle 2 and Least 3, the reverse of their
    // totals of 30, 20 and 10.
    comp.Exec("UPDATE TEAM SET T_GPPOINTS = T_ID");
    struct TCase {
        const char* Rules;
        TNames Expected;
    } cases[] = {
        {"max=100\ngptype=0\n", {"Least", "Middle", "Most"}},
        {"max=100\ngptype=1\n", {"Most", "Middle", "Least"}},
        {"max=0\n", {"Most", "Middle", "Least"}},
    };
    // Under gptype=0 higher tour points rank first, under gptype=1 lower ones do, and with max=0
    // the totals decide.
    for (const auto& c : cases) {
        comp.SetRules(c.Rules);
        EXPECT_EQ(FirstCells(ResultsReport(comp.File(), TReportKind::rkOverall, comp.Record())),
                  c.Expected)
            << c.Rules;
    }
}

// With equal totals of 20, the team tagged "2" is listed before the one tagged "1", yet both keep
// position 1.
TEST(ResultsReport, WithoutTourScaleEqualTotalsAreOrderedByTag) {
    TResultsCompetition comp;
    comp.AddScoringTeam({1, "LowTag", "", "", "1"}, 20);
    comp.AddScoringTeam({2, "HighTag", "", "", "2"}, 20);
    std::string html = ResultsReport(comp.File(), TReportKind::rkOverall, comp.Record());
    EXPECT_EQ(FirstCells(html), TNames({"HighTag", "LowTag"}));
    EXPECT_EQ(Positions(html), TNames({"1", "1"}));
}

TEST(ResultsReport, TeamsAreNamedWithTheirAnglersOnlyForTeamsOfSeveral) {
    TResultsCompetition comp;
    comp.AddScoringTeam({1, "Sharks"}, 10);
    comp.AddAngler(1, "Ann");
    comp.AddAngler(1, "Bob");
    // With the default team size the anglers are not shown, even though the team has two.
    EXPECT_EQ(FirstCells(ResultsReport(comp.File(), TReportKind::rkOverall, comp.Record())),
              TNames({"Sharks"}));
    comp.SetTeamMax(2);
    std::string html = ResultsReport(comp.File(), TReportKind::rkOverall, comp.Record());
    auto names = FirstCells(html);
    ASSERT_EQ(names.size(), 1u) << html;
    // After SetTeamMax(2), anglers appear in brackets after the team name, separated by commas
    // with no space. The test accepts either angler order.
    EXPECT_TRUE(names[0] == "Sharks (Ann,Bob)" || names[0] == "Sharks (Bob,Ann)") << names[0];
}

// With a team size of 2, a team with one angler shows that name in brackets, and a team with none
// shows its name alone, in every kind listed below.
TEST(ResultsReport, TeamsWithoutAnglersAreShownByTheirNameAlone) {
    TResultsCompetition comp;
    comp.SetTeamMax(2);
    comp.AddScoringTeam({1, "Sharks", "OPEN", "North"}, 20);
    comp.AddAngler(1, "Ann");
    comp.AddScoringTeam({2, "Loners", "OPEN", "North"}, 10);
    comp.Exec("UPDATE TEAM SET T_GPPOINTS = 100 - T_ID");
    TCompRec record = comp.Record();
    for (TReportKind kind : {TReportKind::rkOverall, TReportKind::rkCategory,
                             TReportKind::rkWeighed, TReportKind::rkDiscardList,
                             TReportKind::rkHeaviestFish, TReportKind::rkHeaviestFishByCategory,
                             TReportKind::rkHeaviestFishBySpecies, TReportKind::rkHeaviestBag,
                             TReportKind::rkHeaviestBagByCategory, TReportKind::rkDivisionTeams}) {
        std::string html = ResultsReport(comp.File(), kind, record);
        EXPECT_THAT(html, HasSubstr("<td class=\"tdleft\">Loners</td>"))
            << "kind " << static_cast<int>(kind) << "\n"
            << html;
        EXPECT_THAT(html, HasSubstr("<td class=\"tdleft\">Sharks (Ann)</td>"))
            << "kind " << static_cast<int>(kind);
    }
}

// The discarded 7.25 weigh-in is on a second day. It must not add a fish row, a weight or a day
// column anywhere except the weigh-in and discard lists.
TEST(ResultsReport, DiscardedWeighInsCountNowhereButTheWeighInList) {
    TResultsCompetition comp;
    comp.AddTeam({1, "Alpha"});
    comp.AddWeighIn({.Team = 1, .Weight = 2.5, .Points = 5});
    comp.AddWeighIn(
        {.Team = 1, .Weight = 7.25, .Points = 9, .When = "2026-06-02 10:00:00", .Discard = 1});
    TCompRec record = comp.Record();
    std::string fish = ResultsReport(comp.File(), TReportKind::rkHeaviestFish, record);
    EXPECT_EQ(Positions(fish).size(), 1u);
    EXPECT_EQ(fish.find("7.250"), std::string::npos);
    std::string overall = ResultsReport(comp.File(), TReportKind::rkOverall, record);
    EXPECT_EQ(Count(overall, "<th><tl>F"), 1) << "one weigh-in day only";
    std::string weighed = ResultsReport(comp.File(), TReportKind::rkWeighed, record);
    EXPECT_NE(weighed.find("7.250"), std::string::npos);
    EXPECT_NE(weighed.find(">YES</td>"), std::string::npos);
    std::string discards = ResultsReport(comp.File(), TReportKind::rkDiscardList, record);
    // In the discard list the discarded row offers a Restore link, and the kept row offers a
    // Discard link whose target ends in "|0".
    EXPECT_NE(
        discards.find("YES <a class=\"discardlink\" href=\"discard?2|1\"><tl>Restore</tl></a>"),
        std::string::npos)
        << discards;
    EXPECT_NE(discards.find("|0\"><tl>Discard</tl></a>"), std::string::npos) << discards;
}

// A weigh-in of no fish (a team that came back empty) must not cost a table its rows.
TEST(ResultsReport, WeighInsWithoutFishKeepTheAverageTablesWhole) {
    TResultsCompetition comp;
    comp.AddTeam({1, "Empty", "", "North"});
    comp.AddTeam({2, "Catch", "", "South"});
    comp.AddWeighIn({.Team = 1, .Fish = 0, .Weight = 0, .Points = 0});
    comp.AddWeighIn({.Team = 2, .Fish = 2, .Weight = 4, .Points = 3});
    // The tour points 99 and 98 let the division tables have values to rank.
    comp.Exec("UPDATE TEAM SET T_GPPOINTS = 100 - T_ID");
    TCompRec record = comp.Record();
    struct TCase {
        TReportKind Kind;
        std::vector<std::string> Shown;
    } cases[] = {
        {TReportKind::rkDivisionDaily, {">North</td>", ">South</td>"}},
        {TReportKind::rkTopTenBags, {">Empty</td>", ">Catch</td>", ">2.000</td>"}},
        {TReportKind::rkStatistics, {"<th><tl>AVERAGE</tl></th>"}},
    };
    for (const auto& c : cases) {
        std::string html = ResultsReport(comp.File(), c.Kind, record);
        for (const auto& part : c.Shown)
            EXPECT_THAT(html, HasSubstr(part))
                << "kind " << static_cast<int>(c.Kind) << ": " << part << "\n"
                << html;
    }
    // Only the weigh-in without fish remains, so the statistics must show an average of 0.000
    // rather than lose the row.
    comp.Exec("DELETE FROM WEIGHIN WHERE W_FISH > 0");
    std::string statistics = ResultsReport(comp.File(), TReportKind::rkStatistics, comp.Record());
    EXPECT_THAT(statistics, HasSubstr("<td class=\"tdright\">0.000</td>")) << statistics;
}

TEST(ResultsReport, ARowThatCannotBeFetchedIsReportedNotTakenForTheEnd) {
    TResultsCompetition comp;
    for (long long id : {1, 2, 3})
        comp.AddTeam({id, "Team" + std::to_string(id)});
    TfbConnection connection(DatabaseInfoFor(comp.File()));
    // The second row divides by zero.
    ASSERT_TRUE(connection.OpenQuery(
        "SELECT T_NAME as TEAM, 10 / (T_ID - 2) as RESULTS FROM TEAM WHERE T_ID > 0 ORDER BY T_ID"))
        << connection.ErrorMessage();
    // The error must appear as a message and no closing table tag may follow, so a failed fetch is
    // not shown as a complete but shorter table.
    std::string html = JoinWithLineBreaks(
        ReportTableLines(connection, TReportKind::rkHeaviestBag, TTourRules("max=100"), "t1"));
    EXPECT_THAT(html, HasSubstr("<tl>This table could not be read:</tl>")) << html;
    EXPECT_THAT(html, Not(HasSubstr("</table>"))) << "no table cut short";
}

TEST(ResultsReport, DivisionSubtotalsSitUnderTheirColumns) {
    TResultsCompetition comp;
    comp.SetRules("deadfish=1\nmax=0\n");
    comp.AddScoringTeam({1, "N1", "", "North"}, 10);
    comp.AddScoringTeam({2, "N2", "", "North"}, 20);
    comp.AddScoringTeam({3, "S1", "", "South"}, 5);
    // North has two dead fish and totals of 10 + 20 = 30, with tour points 99 + 98 = 197. South
    // has no dead fish, a total of 5 and 97 tour points. Positions restart per division, giving 1,
    // 2, 1.
    comp.Exec("UPDATE WEIGHIN SET W_DEAD = 1 WHERE W_TEAM_LINK IN (1, 2)");
    comp.Exec("UPDATE TEAM SET T_GPPOINTS = 100 - T_ID");
    std::string html = ResultsReport(comp.File(), TReportKind::rkDivisionTeams, comp.Record());
    // POS TEAM CATEGORY DIVISION FISH DEAD POINTS RESULTS: the label spans up to DEAD.
    EXPECT_EQ(Headers(html),
              TNames({"POS", "TEAM", "CATEGORY", "DIVISION", "FISH", "DEAD", "POINTS", "RESULTS"}));
    EXPECT_EQ(Positions(html), TNames({"1", "2", "1"})) << html;
    EXPECT_EQ(Count(html, "<tl>Totals for</tl>"), 2);
    // The label cell spans five columns, so the North subtotals of 2, 30.000 and 197.000 fall
    // under DEAD, POINTS and RESULTS.
    EXPECT_NE(html.find("colspan=\"5\"><b><tl>Totals for</tl> North</b></td>\r\n"
                        "<td class=\"tdright\"><b>2</b></td>\r\n"
                        "<td class=\"tdright\"><b>30.000</b></td>\r\n"
                        "<td class=\"tdright\"><b>197.000</b></td>\r\n</tr>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<tl>Totals for</tl> South</b></td>\r\n"
                        "<td class=\"tdright\"><b>0</b></td>\r\n"
                        "<td class=\"tdright\"><b>5.000</b></td>\r\n"
                        "<td class=\"tdright\"><b>97.000</b></td>"),
              std::string::npos)
        << html;
}

// A division name appears in the overall report as plain text, with no "<flag" markup.
TEST(ResultsReport, DivisionsAreShownByNameNotByMarkup) {
    TResultsCompetition comp;
    comp.AddScoringTeam({1, "Alpha", "", "North"}, 10);
    std::string html = ResultsReport(comp.File(), TReportKind::rkOverall, comp.Record());
    EXPECT_EQ(html.find("<flag"), std::string::npos);
    EXPECT_NE(html.find("North"), std::string::npos);
}

TEST(ResultsReport, CellsReadWellOnAScreen) {
    TResultsCompetition comp;
    comp.AddTeam({1, "Alpha"});
    comp.AddWeighIn({.Team = 1, .Weight = 1.5, .Points = 2, .When = "2026-06-01 10:15:00"});
    // The weigh-in list shows the full timestamp aligned left and the weight with three decimals
    // aligned right.
    std::string weighed = ResultsReport(comp.File(), TReportKind::rkWeighed, comp.Record());
    EXPECT_NE(weighed.find("<td class=\"tdleft\">2026-06-01 10:15:00</td>"), std::string::npos)
        << weighed;
    EXPECT_NE(weighed.find("<td class=\"tdright\">1.500</td>"), std::string::npos);
    std::string bags = ResultsReport(comp.File(), TReportKind::rkDailyBags, comp.Record());
    // Daily bags show only the date part of the timestamp.
    EXPECT_NE(bags.find("<td class=\"tdleft\">2026-06-01</td>"), std::string::npos) << bags;
}

TEST(ResultsReport, AFailingStatementGivesAnEmptyReport) {
    testkit::TempDir dir;
    // A file that does not exist makes the report statement fail, and the report is then an empty
    // string.
    EXPECT_EQ(ResultsReport(dir.File("missing.FDB"), TReportKind::rkOverall, TCompRec{}), "");
}

} // namespace
} // namespace ws

namespace ws {
namespace {

TEST(ResultsReport, TheTermSetRenamesHeadersUnlessItIsNone) {
    TResultsCompetition comp;
    comp.AddScoringTeam({1, "Alpha"}, 10);
    // A term file mapping POS to RANK is written under the competition's directory, and the shared
    // translators are created from that directory.
    comp.Dir().Write("lingo/BOATS.lang", "POS=RANK\n");
    CreateSharedTranslators(comp.Dir().Path().string());
    comp.SetRules("max=0\ntourterm=BOATS\n");
    std::string translated = ResultsReport(comp.File(), TReportKind::rkOverall, comp.Record());
    // The same report is produced again with tourterm=NONE, which must leave the POS header as it
    // is.
    comp.SetRules("max=0\ntourterm=NONE\n");
    std::string untouched = ResultsReport(comp.File(), TReportKind::rkOverall, comp.Record());
    // The translators are freed right after both reports exist, so later tests do not see this
    // term set.
    FreeSharedTranslators();
    EXPECT_NE(translated.find("<th><tl>RANK</tl></th>"), std::string::npos) << translated;
    EXPECT_NE(untouched.find("<th><tl>POS</tl></th>"), std::string::npos);
}

TEST(ResultsReport, TheDiscardListOffersAReprintOnlyWithAPrinter) {
    TResultsCompetition comp;
    comp.AddScoringTeam({1, "Alpha"}, 10);
    TSettings settings;
    settings.PRINTER = "Receipts";
    // Published settings with a printer named make the discard list offer a Reprint button.
    // Default settings are published again before the second report, which must contain no reprint
    // button.
    PublishSettings(settings);
    std::string withPrinter = ResultsReport(comp.File(), TReportKind::rkDiscardList, comp.Record());
    PublishSettings(TSettings{});
    std::string without = ResultsReport(comp.File(), TReportKind::rkDiscardList, comp.Record());
    EXPECT_NE(withPrinter.find("<button class=\"doreprint\" value=\"1\"><tl>Reprint</tl></button>"),
              std::string::npos)
        << withPrinter;
    EXPECT_EQ(without.find("doreprint"), std::string::npos);
}

} // namespace
} // namespace ws
