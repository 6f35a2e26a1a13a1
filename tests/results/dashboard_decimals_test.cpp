/*
 * Checks that dashboard panels print points with the fewest decimals that still show every number
 * in a column exactly, and that the two ways of building a dashboard agree. DecimalsUsed is first
 * tested on plain lists of cell texts. Then a competition is built and each dashboard is computed
 * twice: from database statements and from a loaded results model. The panels are parsed back into
 * columns with regexes and compared with the expected text. Adding a half-point team then switches
 * every points column to one decimal, while weights keep three decimals throughout.
 */
#include "results/dashboard_decimals.h"

#include "db/fb_connection.h"
#include "results/model_dashboard.h"
#include "testkit/results_competition.h"

#include <gtest/gtest.h>

#include <regex>

namespace ws {
namespace {

using testkit::TResultsCompetition;

// Each case pairs cell texts with the decimals they need. For example, 12.500 needs one decimal,
// -0.250 needs two and 1.125 needs three. Empty text, a name, "7" and "4." need none, and so does
// an empty list.
TEST(DashboardDecimals, AreTheFewestThatShowEveryNumberExactly) {
    struct TCase {
        std::vector<std::string> Numbers;
        int Decimals;
    } cases[] = {
        {{"30.000", "20.000", "0.000"}, 0}, {{"30.000", "12.500"}, 1},
        {{"-0.250", "3.000"}, 2},           {{"1.125", "7.500"}, 3},
        {{"", "Alpha", "7", "4."}, 0},      {{}, 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DecimalsUsed(c.Numbers), c.Decimals) << ::testing::PrintToString(c.Numbers);
}

// The cells of one column of a panel's data rows (the position column is 0).
std::vector<std::string> Column(const std::string& table, int column) {
    std::vector<std::string> cells;
    // A row matches only when it is built wholly of <td> cells, so caption rows made of <th> cells
    // are skipped. The lazy [^]*? stops each cell at its first </td>.
    std::regex row("<tr>((<td>[^]*?</td>)+)</tr>");
    std::regex cell("<td>([^]*?)</td>");
    for (auto r = std::sregex_iterator(table.begin(), table.end(), row);
         r != std::sregex_iterator(); ++r) {
        std::string text = (*r)[1].str();
        auto c = std::sregex_iterator(text.begin(), text.end(), cell);
        // This assumes every data row has more than `column` cells, since the iterator is
        // dereferenced without a check.
        std::advance(c, column);
        cells.push_back((*c)[1].str());
    }
    return cells;
}

// Both ways the station computes its dashboard: from the statements and from the model.
std::vector<std::pair<const char*, TDashboard>> Dashboards(const TResultsCompetition& comp) {
    // If the model fails to load, the failure is recorded and an empty TDashboard stands in its
    // place, so the column checks fail instead of dereferencing a missing model.
    TfbConnection db(DatabaseInfoFor(comp.File()));
    TValueOr<TResultsModel> model = LoadResultsModel(db);
    EXPECT_TRUE(model) << model.Message();
    return {{"statements", ComputeDashboard(comp.File(), comp.Record())},
            {"model", model ? ComputeModelDashboard(*model, comp.Record()) : TDashboard{}}};
}

TEST(DashboardDecimals, PanelsShowPointsWithTheDecimalsTheCompetitionUses) {
    TResultsCompetition comp;
    comp.AddScoringTeam({1, "Alpha", "ADULT", "North"}, 30, 3.5);
    comp.AddScoringTeam({2, "Bravo", "ADULT", "South"}, 20, 2.25);
    // This turns the tour points into 99 for Alpha and 98 for Bravo, both whole numbers.
    comp.Exec("UPDATE TEAM SET T_GPPOINTS = 100 - T_ID");
    for (const auto& [how, d] : Dashboards(comp)) {
        SCOPED_TRACE(how);
        // Points of 30 and 20 are whole, so no decimals are shown.
        EXPECT_EQ(Column(d.OverallPositions, 2), (std::vector<std::string>{"30", "20"}));
        EXPECT_EQ(Column(d.Everybody, 2), (std::vector<std::string>{"30", "20"}));
        EXPECT_EQ(Column(d.CategoryWinners, 3), (std::vector<std::string>{"30", "20"}));
        // Tour points 99 and 98 are whole, so they also appear without decimals.
        EXPECT_EQ(Column(d.EverybodyDetail, 3), (std::vector<std::string>{"99", "98"}));
        EXPECT_EQ(Column(d.EverybodyDetail, 6), (std::vector<std::string>{"30", "20"}));
        // Weights keep the three decimals of the reports.
        EXPECT_EQ(Column(d.EverybodyDetail, 4), (std::vector<std::string>{"3.500", "2.250"}));
        EXPECT_EQ(Column(d.HeaviestFish, 3), (std::vector<std::string>{"3.500", "2.250"}));
    }

    // Half a point for the last team: every panel's points get one decimal, tour points two.
    comp.AddScoringTeam({3, "Charlie", "JUNIOR", "South"}, 12.5);
    // The tour points 99, 98 and 97.25 need two decimals, so the whole numbers are padded to 99.00
    // and 98.00.
    comp.Exec("UPDATE TEAM SET T_GPPOINTS = 97.25 WHERE T_ID = 3");
    for (const auto& [how, d] : Dashboards(comp)) {
        SCOPED_TRACE(how);
        EXPECT_EQ(Column(d.OverallPositions, 2),
                  (std::vector<std::string>{"30.0", "20.0", "12.5"}));
        EXPECT_EQ(Column(d.Everybody, 2), (std::vector<std::string>{"30.0", "20.0", "12.5"}));
        EXPECT_EQ(Column(d.CategoryWinners, 3), (std::vector<std::string>{"30.0", "20.0", "12.5"}));
        // Division totals: South is Bravo's 20 plus Charlie's 12.5, giving 32.5, which leads
        // North's 30. Both totals get one decimal.
        EXPECT_EQ(Column(d.DivisionStandings, 2), (std::vector<std::string>{"32.5", "30.0"}));
        EXPECT_EQ(Column(d.EverybodyDetail, 3),
                  (std::vector<std::string>{"99.00", "98.00", "97.25"}));
        // Division tour points: South is 98 + 97.25 = 195.25, and North is 99, padded to 99.00.
        EXPECT_EQ(Column(d.DivisionDetail, 2), (std::vector<std::string>{"195.25", "99.00"}));
    }
}

} // namespace
} // namespace ws
