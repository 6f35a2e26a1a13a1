// Every report and dashboard panel the faster statements, the shared team names, the added
// indexes and the results model write is byte for byte the one the statements as first written
// wrote on the schema without those indexes.
#include "model_oracle.h"

#include "db/competition_schema.h"
#include "db/fb_connection.h"
#include "results/dashboard.h"
#include "results/report_table.h"
#include "results/results_report.h"
#include "scoring/tour_points.h"
#include "testkit/plain_report_statements.h"
#include "testkit/results_competition.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace ws {
namespace {

using testkit::TResultsCompetition;
using testkit::TWeighInRow;

constexpr const char* TableId = "T";
const char* const Days[] = {"2026-06-01", "2026-06-02", "2026-06-03"};

// Twelve teams in three categories and four divisions (one blank), two of them alike in every
// number so they tie, one only tagged as present, one without anglers, one without a link to
// its anglers, anglers changed after entry; weigh-ins over three days with dead fish, equal
// weights, several species and a discarded one.
void Fill(const TResultsCompetition& comp) {
    comp.AddSpecies(3, 2, "PIKE");
    const char* const categories[] = {"ADULT", "JUNIOR", "LADIES"};
    const char* const divisions[] = {"North", "South", "East", ""};
    for (int t = 1; t <= 12; ++t) {
        comp.AddTeam({t, "Team " + std::to_string(t), categories[t % 3], divisions[t % 4],
                      t == 12 ? "T12" : ""});
        if (t != 11)
            for (int a = 1; a <= 2; ++a)
                comp.AddAngler(t, "Angler " + std::to_string(t) + "-" + std::to_string(a));
        if (t == 12) continue; // present, never weighed
        for (int w = 0; w < 4; ++w) {
            // Teams 3 and 7 weigh exactly the same: tied totals, bags and fish.
            int seed = (t == 7 ? 3 : t) * 5 + w * 3;
            TWeighInRow weighIn;
            weighIn.Team = t;
            weighIn.Fish = 1 + seed % 2;
            weighIn.Weight = 1 + (seed % 4) * 0.5;
            weighIn.Points = weighIn.Weight * 10;
            weighIn.Species = 1 + seed % 3;
            weighIn.Dead = w == 1 ? 1 : 0;
            weighIn.Discard = (t == 5 && w == 2) ? 1 : 0;
            weighIn.When = std::string(Days[w % 3]) + " 1" + std::to_string(w) + ":00:00";
            comp.AddWeighIn(weighIn);
        }
    }
    comp.Exec("UPDATE TEAM SET T_TOUR_TEAM_LINK = NULL WHERE T_ID = 9");
    // Anglers whose record order is not the order of their teams or of their entry: one joins a
    // team late, one leaves and another takes its place; a name left empty and one unknown.
    comp.AddAngler(1, "Angler 1-3");
    comp.Exec("DELETE FROM ANGLERS WHERE A_NAME = 'Angler 4-1'");
    comp.AddAngler(4, "Angler 4-3");
    comp.AddAngler(6, "");
    comp.Exec("INSERT INTO ANGLERS (A_TEAM_LINK, A_NAME) VALUES (8, NULL)");
}

std::vector<std::string> PlainLines(const std::string& file, const TCompRec& record,
                                    TReportKind kind) {
    TTourRules rules(record.GPRules);
    TReportOptions options;
    options.WithAnglers = record.TeamMax != "1";
    if (HasDayColumns(kind)) options.Days = testkit::FishDays(file);
    TfbConnection db(DatabaseInfoFor(file));
    if (!db.OpenQuery(testkit::PlainReportStatement(kind, rules, options))) return {};
    return ReportTableLines(db, kind, rules, TableId);
}

// Where two tables part, for the failure message.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        std::string x = i < a.size() ? a[i] : "<none>", y = i < b.size() ? b[i] : "<none>";
        if (x != y) return "line " + std::to_string(i) + ": " + x + " | was | " + y;
    }
    return {};
}

struct TCase {
    const char* Name;
    const char* Rules;
    int TeamMax;
};

TEST(ReportEquality, EveryReportIsTheOneTheStatementsAsFirstWrittenWrite) {
    const TCase cases[] = {
        {"tour scale falling, anglers",
         "max=100\nmin=0\ndeadfish=-1\nfishweight=1\n"
         "pointintervals=[1,100,1]\n",
         2},
        {"no tour scale, every optional column, single anglers",
         "deadfish=1\nshortfish=1\nfishlength=1\nfishweight=1\nlatepoints=1\n", 1},
        {"tour scale rising, anglers", "max=50\nmin=1\ngptype=1\nfishweight=1\n", 3},
    };
    for (const TCase& c : cases) {
        TResultsCompetition comp;
        Fill(comp);
        comp.SetRules(c.Rules);
        comp.SetTeamMax(c.TeamMax);
        TCompRec record = comp.Record();
        ASSERT_TRUE(ComputeTourPoints(DatabaseInfoFor(comp.File()), record.GPRules));

        // Before: the schema as it was, without the division index.
        comp.Exec("DROP INDEX IDX_TEAM_DIVISION");
        std::vector<std::vector<std::string>> before;
        for (int kind = 0; kind < ReportKindCount; ++kind)
            before.push_back(PlainLines(comp.File(), record, static_cast<TReportKind>(kind)));
        TfbConnection plain(DatabaseInfoFor(comp.File()));
        TDashboard dashboardBefore =
            ComputeDashboardWith(plain, record, testkit::PlainDashboardStatements(record));
        plain.Disconnect();

        CheckDatabaseVersion(comp.File());
        ASSERT_EQ(comp.Value("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = "
                             "'IDX_TEAM_DIVISION'"),
                  "1");
        TReportSource source(comp.File(), record);
        for (int kind = 0; kind < ReportKindCount; ++kind) {
            auto after = source.TableLines(static_cast<TReportKind>(kind), TableId);
            EXPECT_GT(before[kind].size(), 5u) << c.Name << ", kind " << kind;
            EXPECT_TRUE(after == before[kind])
                << c.Name << ", kind " << kind << ", " << FirstDifference(after, before[kind])
                << (std::getenv("SHOW_TABLES")
                        ? "\n" + JoinWithLineBreaks(before[kind]) + "\n" + JoinWithLineBreaks(after)
                        : "");
        }
        // The same tables computed from the results model.
        testkit::ExpectModelReportsMatch(comp.File(), record, c.Name);
        testkit::ExpectModelDashboardMatches(comp.File(), record, c.Name);
        TDashboard dashboard = ComputeDashboard(comp.File(), record);
        const std::pair<const char*, std::string TDashboard::*> panels[] = {
            {"overall positions", &TDashboard::OverallPositions},
            {"category winners", &TDashboard::CategoryWinners},
            {"everybody", &TDashboard::Everybody},
            {"daily bags", &TDashboard::DailyBags},
            {"heaviest fish", &TDashboard::HeaviestFish},
            {"division standings", &TDashboard::DivisionStandings},
            {"division detail", &TDashboard::DivisionDetail},
            {"everybody detail", &TDashboard::EverybodyDetail},
        };
        for (const auto& [name, panel] : panels) {
            EXPECT_NE(dashboardBefore.*panel, "") << c.Name << ", " << name;
            EXPECT_EQ(dashboard.*panel, dashboardBefore.*panel) << c.Name << ", " << name;
        }
        // The fixture does what it is for: more than one day, and places shared by a tie.
        auto overall = JoinWithLineBreaks(before[static_cast<int>(TReportKind::rkOverall)]);
        EXPECT_NE(overall.find("<th><tl>P3</tl></th>"), std::string::npos) << c.Name;
        std::set<std::string> places;
        bool shared = false;
        for (const std::string& line : before[static_cast<int>(TReportKind::rkOverall)])
            if (line.starts_with("<td>")) shared |= !places.insert(line).second;
        EXPECT_TRUE(shared) << c.Name << "\n" << overall;
    }
}

} // namespace
} // namespace ws
