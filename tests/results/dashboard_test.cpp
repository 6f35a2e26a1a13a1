/*
 * Checks how the dashboard orders and names teams. Teams and divisions must rank best first
 * whether more tour points win or fewer do. A team without anglers must keep its bare name, while
 * a team with anglers shows them in brackets. Each case fills a test competition, computes the
 * dashboard from its file and reads the names back out of the HTML rows.
 */
#include "results/dashboard.h"

#include "testkit/results_competition.h"

#include <gtest/gtest.h>

#include <regex>

namespace ws {
namespace {

using testkit::TResultsCompetition;

// The first data cell after each position cell of a dashboard table.
std::vector<std::string> NamesInOrder(const std::string& html) {
    std::vector<std::string> names;
    // A data row opens with a numeric position cell. The captured name is the text of the next
    // cell, up to its first '<'.
    std::regex row("<tr><td>[0-9]+</td><td>([^<]*)</td>");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), row);
         it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1].str());
    return names;
}

// Three teams in two divisions; Alpha leads, Charlie is last.
void FillStandings(const TResultsCompetition& comp, double best, double middle, double last) {
    comp.AddScoringTeam({1, "Alpha", "", "North"}, 30);
    comp.AddScoringTeam({2, "Bravo", "", "South"}, 20);
    comp.AddScoringTeam({3, "Charlie", "", "South"}, 10);
    // std::to_string writes six decimals, for example 100.000000, which is still a valid numeric
    // literal in the statement.
    comp.Exec("UPDATE TEAM SET T_GPPOINTS = " + std::to_string(best) + " WHERE T_ID = 1");
    comp.Exec("UPDATE TEAM SET T_GPPOINTS = " + std::to_string(middle) + " WHERE T_ID = 2");
    comp.Exec("UPDATE TEAM SET T_GPPOINTS = " + std::to_string(last) + " WHERE T_ID = 3");
}

TEST(MiniDashboard, TheBestTeamAndDivisionComeFirstWhicheverWayTheScaleRuns) {
    struct TCase {
        const char* Rules;
        double Best, Middle, Last;
        std::vector<std::string> Teams, Divisions;
    } cases[] = {
        // Falling scale: the best team has the most tour points.
        {"max=100\ngptype=0\n", 100, 60, 50, {"Alpha", "Bravo", "Charlie"}, {"South", "North"}},
        {"", 100, 60, 50, {"Alpha", "Bravo", "Charlie"}, {"South", "North"}},
        // Rising scale: the best team has the fewest.
        {"max=50\nmin=1\ngptype=1\n", 1, 2, 3, {"Alpha", "Bravo", "Charlie"}, {"North", "South"}},
    };
    for (const auto& c : cases) {
        TResultsCompetition comp;
        comp.SetRules(c.Rules);
        FillStandings(comp, c.Best, c.Middle, c.Last);
        TDashboard dashboard = ComputeDashboard(comp.File(), comp.Record());
        EXPECT_EQ(NamesInOrder(dashboard.EverybodyDetail), c.Teams) << c.Rules << "\n"
                                                                    << dashboard.EverybodyDetail;
        std::string detail = dashboard.DivisionDetail;
        auto north = detail.find("North"), south = detail.find("South");
        ASSERT_NE(north, std::string::npos) << detail;
        ASSERT_NE(south, std::string::npos) << detail;
        std::vector<std::string> divisions{"North", "South"};
        // The division that appears first in the detail HTML is taken as the ranked leader.
        if (south < north) std::swap(divisions[0], divisions[1]);
        EXPECT_EQ(divisions, c.Divisions) << c.Rules << "\n" << detail;
    }
}

TEST(Dashboard, TeamsWithoutAnglersKeepTheirNameOnThePanels) {
    TResultsCompetition comp;
    comp.SetTeamMax(2);
    comp.AddScoringTeam({1, "Sharks"}, 20);
    comp.AddAngler(1, "Ann");
    // Loners never gets an angler, so its name must appear alone, while Sharks shows as "Sharks
    // (Ann)".
    comp.AddScoringTeam({2, "Loners"}, 10);
    TDashboard dashboard = ComputeDashboard(comp.File(), comp.Record());
    EXPECT_EQ(NamesInOrder(dashboard.OverallPositions),
              std::vector<std::string>({"Sharks (Ann)", "Loners"}))
        << dashboard.OverallPositions;
}

} // namespace
} // namespace ws
