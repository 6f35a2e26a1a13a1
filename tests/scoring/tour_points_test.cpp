/*
 * Tests the tour points computation, which ranks teams by their totals and writes T_GPPOINTS
 * according to a text of key=value rules. Fill and Rules build each case: teams get totals through
 * real weigh-ins, and a case's own keys are put ahead of a default scale of 100 falling by one per
 * place. The table covers tie handling, rising and falling scales, point intervals, limits,
 * categories and the attendance and no-fish values; the other tests cover other amounts, bonuses,
 * a large field, and the winner queries and formatting helpers on their own.
 */
#include "db/fb_connection.h"
#include "db/sql_operations.h"
#include "scoring/tour_points.h"

#include "testkit/competition_file.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace ws {
namespace {

using testkit::TCompetitionFile;

// Total is the points of the team's only weigh-in and Fish its fish count.
struct TTeamSetup {
    long long Id;
    double Total;
    int Fish = 1;
    std::string Tag = "";
    std::string Category = "";
};

struct TourCase {
    const char* name;
    const char* rules;
    std::vector<TTeamSetup> teams;
    std::map<long long, double> expected;
};

// Teams get their totals through weigh-ins, so the database's own trigger fills them.
void Fill(const TCompetitionFile& file, const std::vector<TTeamSetup>& teams) {
    // Every weigh-in uses species 1.
    file.AddSpecies(1, 1);
    for (const auto& team : teams) {
        file.AddTeam({.Id = team.Id, .Category = team.Category, .Tag = team.Tag});
        // A team with zero total and zero fish gets no weigh-in, so it has no place in the
        // ranking.
        if (team.Total != 0 || team.Fish != 0)
            file.AddWeighIn({.Team = team.Id, .Fish = team.Fish, .Points = team.Total});
    }
}

// Place 1 gets 100, each later place one less, and nothing goes below 0.
const char* DefaultScale = "max=100\nmin=0\npointintervals=[1,100,1]\n";

// The first line with a key counts, so the case's own keys come before the default scale.
std::string Rules(const char* extra) {
    return std::string(extra) + "\n" + DefaultScale;
}

// Tie modes with the default scale: tie=0 gives 50, 40, 40, 30 the values 100, 99, 99, 97, so the
// tied pair shares the higher value and the next team skips a place; tie=1 gives the pair the mean
// of 99 and 98, which is 98.5; tie=2 puts the team with more fish first and, with fish equal too,
// shares like tie=0.
TEST(TourPoints, RankingTable) {
    // Team 5 has neither points nor fish, so it is left unranked and gets 0.
    const std::vector<TTeamSetup> fiftyFortyFortyThirty = {
        {1, 50}, {2, 40}, {3, 40}, {4, 30}, {5, 0, 0}};
    // In an interval the third value is the drop after each place it covers: [1,3,10],[4,100,5]
    // gives 100, 90, 80, 70 and then 65, and places past the last interval keep its drop. In the
    // three-decimal case places 2 to 4 are worth 99, 98 and 96, whose mean 97.667 is what is
    // stored. With max 10, min 5 and a drop of 3 the values run 10, 7, then 4 raised to 5.
    const TourCase cases[] = {
        {"tie 0 shares one value",
         "tie=0",
         fiftyFortyFortyThirty,
         {{1, 100}, {2, 99}, {3, 99}, {4, 97}, {5, 0}}},
        {"tie 1 shares the average",
         "tie=1",
         fiftyFortyFortyThirty,
         {{1, 100}, {2, 98.5}, {3, 98.5}, {4, 97}, {5, 0}}},
        {"tie 1 with the last two tied",
         "tie=1",
         {{1, 50}, {2, 40}, {3, 30}, {4, 30}},
         {{1, 100}, {2, 99}, {3, 97.5}, {4, 97.5}}},
        {"tie 1 three tied",
         "tie=1",
         {{1, 50}, {2, 40}, {3, 40}, {4, 40}, {5, 30}},
         {{1, 100}, {2, 98}, {3, 98}, {4, 98}, {5, 96}}},
        {"tie 1 average kept to three decimals",
         "tie=1\nmax=100\npointintervals=[1,1,1],[2,2,1],[3,100,2]",
         {{1, 50}, {2, 40}, {3, 40}, {4, 40}},
         {{1, 100}, {2, 97.667}, {3, 97.667}, {4, 97.667}}},
        {"tie 2 with equal fish",
         "tie=2",
         {{1, 50, 2}, {2, 40, 3}, {3, 40, 3}, {4, 30, 1}},
         {{1, 100}, {2, 99}, {3, 99}, {4, 97}}},
        {"tie 2 with different fish",
         "tie=2",
         {{1, 50, 2}, {2, 40, 4}, {3, 40, 3}, {4, 30, 1}},
         {{1, 100}, {2, 99}, {3, 98}, {4, 97}}},
        {"gptype 1 rises from min",
         "gptype=1\nmin=1\nmax=50\npointintervals=[1,100,1]",
         {{1, 50}, {2, 40}, {3, 30}, {4, 0, 0}},
         {{1, 1}, {2, 2}, {3, 3}, {4, 50}}},
        {"gptype 1 stops at max",
         "gptype=1\nmin=1\nmax=3\npointintervals=[1,100,1]",
         {{1, 50}, {2, 40}, {3, 30}, {4, 20}},
         {{1, 1}, {2, 2}, {3, 3}, {4, 3}}},
        {"two intervals",
         "max=100\npointintervals=[1,3,10],[4,100,5]",
         {{1, 50}, {2, 40}, {3, 30}, {4, 20}, {5, 10}},
         {{1, 100}, {2, 90}, {3, 80}, {4, 70}, {5, 65}}},
        {"one interval applies to every place",
         "max=100\npointintervals=[1,2,10]",
         {{1, 50}, {2, 40}, {3, 30}, {4, 20}},
         {{1, 100}, {2, 90}, {3, 80}, {4, 70}}},
        {"falls no lower than min",
         "max=10\nmin=5\npointintervals=[1,100,3]",
         {{1, 50}, {2, 40}, {3, 30}, {4, 20}},
         {{1, 10}, {2, 7}, {3, 5}, {4, 5}}},
        {"no intervals step by one",
         "max=10\nmin=0\npointintervals=",
         {{1, 50}, {2, 40}},
         {{1, 10}, {2, 9}}},
        {"reset per category",
         "max=100\npointintervals=[1,100,1]\nreset=true",
         {{1, 50, 1, "", "A"}, {2, 30, 1, "", "A"}, {3, 40, 1, "", "B"}, {4, 20, 1, "", "B"}},
         {{1, 100}, {2, 99}, {3, 100}, {4, 99}}},
        {"attendance bonus for present teams",
         "max=100\npointintervals=[1,100,1]\nattendancebonus=2",
         {{1, 50, 1, "T1"}, {2, 0, 0, "T2"}, {3, 0, 0, ""}},
         {{1, 102}, {2, 2}, {3, 0}}},
        {"no-fish value 1 for a tagged team without fish",
         "max=100\npointintervals=[1,100,1]\nattendancebonus=2\nnofishbonustype=1\n"
         "nofishbonus=5",
         {{1, 50, 1, "T1"}, {2, 0, 0, "T2"}, {3, 0, 0, ""}},
         {{1, 102}, {2, 7}, {3, 0}}},
        {"no-fish value 2 from the last award",
         "max=100\npointintervals=[1,100,1]\nnofishbonustype=2",
         {{1, 50, 1, "T1"}, {2, 40, 1, "T2"}, {3, 0, 0, "T3"}},
         {{1, 100}, {2, 99}, {3, 50}}},
        {"no-fish value 2 from a resolved group",
         "max=100\npointintervals=[1,100,1]\nnofishbonustype=2\ntie=1",
         {{1, 50, 1, "T1"}, {2, 40, 1, "T2"}, {3, 40, 1, "T3"}, {4, 0, 0, "T4"}},
         {{1, 100}, {2, 98.5}, {3, 98.5}, {4, 49.75}}},
        {"no-fish value 2 when nobody scored",
         "max=100\npointintervals=[1,100,1]\nnofishbonustype=2",
         {{1, 0, 0, "T1"}, {2, 0, 0, ""}},
         {{1, 0}, {2, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh file, so no case sees another's teams.
        TCompetitionFile file;
        Fill(file, c.teams);
        // gptype=1 turns the scale round: place 1 gets min, each later place one more up to max,
        // and an unranked team gets max. reset=true ranks each category from the top again.
        // attendancebonus goes to every tagged team, scored or not, and nofishbonustype=1 adds
        // nofishbonus to a tagged team without fish, 2 + 5 = 7.
        TResult result = ComputeTourPoints(file.Info(), Rules(c.rules));
        ASSERT_TRUE(result) << result.Message;
        // For nofishbonustype=2 the expected values fit half of one more than the last award: (99
        // + 1) / 2 = 50 and (98.5 + 1) / 2 = 49.75; when nobody scored there is no award and the
        // value is 0.
        for (const auto& [team, points] : c.expected)
            EXPECT_DOUBLE_EQ(file.TourPoints(team), points) << "team " << team;
    }
}

TEST(TourPoints, OtherAmountsCountWithTheTourPenalty) {
    TCompetitionFile file;
    file.AddSpecies(1, 1);
    for (long long team : {1, 2, 3})
        file.AddTeam({.Id = team});
    file.AddWeighIn({.Team = 1, .Points = 50, .Other = 1.5});
    file.AddWeighIn({.Team = 2, .Points = 40, .Other = -1});
    file.AddWeighIn({.Team = 3, .Fish = 0, .Other = 2});
    // Team 1: 100 + 1.5 * 2 = 103; team 2: 99 - 1 * 2 = 97; team 3, with no fish and no points,
    // gets no place value, only 2 * 2 = 4.
    ASSERT_TRUE(ComputeTourPoints(file.Info(), Rules("tourpenalty=2")));
    EXPECT_DOUBLE_EQ(file.TourPoints(1), 103);
    EXPECT_DOUBLE_EQ(file.TourPoints(2), 97);
    EXPECT_DOUBLE_EQ(file.TourPoints(3), 4);
}

// The updates go to the database in blocks; a field of a few hundred teams takes several, and
// the tagged teams without fish get their value after every block.
TEST(TourPoints, AFieldOfSeveralHundredTeamsIsStoredWhole) {
    TCompetitionFile file;
    file.AddSpecies(1, 1);
    // One transaction for the whole field, or filling it would take most of the test.
    TResult filled = RunInTransactionWithRetry(file.Info(), [](TfbConnection& db) {
        for (int id = 1; id <= 260; ++id) {
            std::string team = std::to_string(id);
            // Only teams 251 to 260 are tagged.
            std::string tag = id > 250 ? "T" + team : "";
            bool ok = db.ExecSQL(testkit::InsertTeam({.Id = id, .Tag = tag}));
            // Each statement's query is closed before the next one runs.
            db.CloseQuery();
            // Teams 1 to 240 get a weigh-in worth 1000 - id, so team 1 leads and team 240 is last;
            // teams 241 to 260 get none.
            if (ok && id <= 240)
                ok = db.ExecSQL(testkit::InsertWeighIn(
                    {.Team = id, .Points = static_cast<double>(1000 - id), .When = "NOW"}));
            db.CloseQuery();
            // Stops at the first statement that fails.
            if (!ok) return false;
        }
        return true;
    });
    ASSERT_TRUE(filled) << filled.Message;
    const std::string rules = Rules("nofishbonustype=1\nnofishbonus=5");
    TResult result = ComputeTourPoints(file.Info(), rules);
    ASSERT_TRUE(result) << result.Message;
    // Place 99 gets 100 - 98 = 2 and place 100 gets 1; team 240 at place 240 is held at min 0;
    // untagged team 245 without fish gets 0 and tagged team 260 gets nofishbonus 5.
    const std::map<long long, double> first = {{1, 100}, {99, 2},  {100, 1},
                                               {240, 0}, {245, 0}, {260, 5}};
    for (const auto& [team, points] : first)
        EXPECT_DOUBLE_EQ(file.TourPoints(team), points) << "team " << team;
    // Team 240 goes to the top: every team above it moves down one place, the rest stay.
    file.AddWeighIn({.Team = 240, .Points = 2000});
    ASSERT_TRUE(ComputeTourPoints(file.Info(), rules));
    // Team 240 now totals 2760 and leads; team 98 drops to place 99 and team 100 to place 101,
    // both one value lower.
    const std::map<long long, double> second = {{240, 100}, {1, 99},  {98, 2}, {99, 1},
                                                {100, 0},   {245, 0}, {260, 5}};
    for (const auto& [team, points] : second)
        EXPECT_DOUBLE_EQ(file.TourPoints(team), points) << "team " << team;
}

TEST(TourPoints, EmptyRulesLeaveTourPointsAsTheyAre) {
    TCompetitionFile file;
    Fill(file, {{1, 50}});
    file.Exec("UPDATE TEAM SET T_GPPOINTS = 12.5");
    // Rules of blank characters only are a success that writes nothing.
    ASSERT_TRUE(ComputeTourPoints(file.Info(), "  \r\n"));
    EXPECT_DOUBLE_EQ(file.TourPoints(1), 12.5);
}

TEST(TourPoints, UnreadableDatabaseIsReported) {
    TCompetitionFile file;
    TDatabaseInfo missing = file.Info();
    missing.DatabaseName += ".missing";
    EXPECT_FALSE(ComputeTourPoints(missing, Rules("tie=0")));
}

TEST(TourPoints, SplitBigFishBonus) {
    TCompetitionFile file;
    file.AddSpecies(1, 1);
    for (long long team : {1, 2, 3})
        file.AddTeam({.Id = team});
    file.AddWeighIn({.Team = 1, .Fish = 1, .Weight = 5, .Points = 30});
    file.AddWeighIn({.Team = 2, .Fish = 1, .Weight = 5, .Points = 20});
    file.AddWeighIn({.Team = 3, .Fish = 2, .Weight = 9, .Points = 10}); // two fish: no big fish
    // Places give 100, 99 and 98; teams 1 and 2 share the heaviest single fish, 5, and split the
    // 10-point big fish bonus, 5 each.
    ASSERT_TRUE(ComputeTourPoints(file.Info(), Rules("tie=1\nbonusfrequency=2\nbonusbigfish=10")));
    EXPECT_DOUBLE_EQ(file.TourPoints(1), 105);
    EXPECT_DOUBLE_EQ(file.TourPoints(2), 104);
    EXPECT_DOUBLE_EQ(file.TourPoints(3), 98);
}

TEST(TourPoints, BonusesPerDayAndSubtractedOnARisingScale) {
    TCompetitionFile file;
    file.AddSpecies(1, 1);
    for (long long team : {1, 2})
        file.AddTeam({.Id = team});
    // Day one: team 1 has the big fish and the best points; day two: team 2 the heaviest bag.
    file.AddWeighIn({.Team = 1, .Fish = 1, .Weight = 4, .Points = 30, .When = "2026-06-01 09:00"});
    file.AddWeighIn({.Team = 2, .Fish = 2, .Weight = 3, .Points = 10, .When = "2026-06-01 10:00"});
    file.AddWeighIn({.Team = 2, .Fish = 3, .Weight = 6, .Points = 15, .When = "2026-06-02 10:00"});
    file.AddWeighIn({.Team = 1, .Fish = 1, .Weight = 2, .Points = 1, .When = "2026-06-02 11:00"});
    // On this rising scale a lower value is better, so each bonus is taken off the place value.
    ASSERT_TRUE(ComputeTourPoints(file.Info(), "gptype=1\nmin=1\nmax=50\npointintervals=[1,100,1]\n"
                                               "bonusfrequency=1\nbonusbigfish=1\nbonusbigbag=2\n"
                                               "dailywinner=4"));
    // Team 1 (31 points): place 1 = 1; big fish day 1 and 2 (-2), bag day 1 (-2), best points
    // day 1 (-4). Team 2 (25 points): place 2 = 2; bag day 2 (-2), points day 2 (-4).
    EXPECT_DOUBLE_EQ(file.TourPoints(1), 1 - 2 - 2 - 4);
    EXPECT_DOUBLE_EQ(file.TourPoints(2), 2 - 2 - 4);
}

TEST(TourPoints, WinnerQueries) {
    TCompetitionFile file;
    file.AddSpecies(1, 1);
    for (long long team : {1, 2, 3})
        file.AddTeam({.Id = team});
    file.AddWeighIn({.Team = 1, .Fish = 1, .Weight = 4, .Points = 8, .When = "2026-06-01 09:00"});
    file.AddWeighIn({.Team = 2, .Fish = 1, .Weight = 4, .Points = 8, .When = "2026-06-01 10:00"});
    file.AddWeighIn(
        {.Team = 3, .Fish = 1, .Weight = 7, .Points = 9, .When = "2026-06-02 10:00", .Discard = 1});
    file.AddWeighIn({.Team = 3, .Fish = 3, .Weight = 5, .Points = 2, .When = "2026-06-02 11:00"});
    // All queries run on one open connection and return team ids as text.
    TfbConnection connection(file.Info());
    using Teams = std::vector<std::string>;
    EXPECT_EQ(FishDates(connection), (Teams{"2026-06-01", "2026-06-02"}));
    // Team 3's heavier weigh-in is a discard, so teams 1 and 2, both at 4, are the answer.
    EXPECT_EQ(BigFishTeams(connection, std::nullopt), (Teams{"1", "2"}));
    // On the second day the only weigh-in left has three fish, so there is no big fish.
    EXPECT_EQ(BigFishTeams(connection, "2026-06-02"), Teams{});
    // Team 3's remaining weigh-in, 3 fish weighing 5, beats the single fish of 4 of teams 1 and 2.
    EXPECT_EQ(DailyWinners(connection, std::nullopt), Teams{"3"});
    EXPECT_EQ(DailyWinners(connection, "2026-06-02"), Teams{"3"});
    Teams dayOne = DailyWinners(connection, "2026-06-01");
    // The order among tied teams is not fixed, so ties are sorted before comparing.
    std::sort(dayOne.begin(), dayOne.end());
    EXPECT_EQ(dayOne, (Teams{"1", "2"}));
    // Without the discard, teams 1 and 2 lead with 8 points each against team 3's 2.
    Teams points = PointsWinners(connection, std::nullopt);
    std::sort(points.begin(), points.end());
    EXPECT_EQ(points, (Teams{"1", "2"}));
    EXPECT_EQ(PointsWinners(connection, "2026-06-02"), Teams{"3"});
    // A day without weigh-ins has no winners.
    EXPECT_EQ(PointsWinners(connection, "2026-07-01"), Teams{});
}

TEST(TourPoints, PointsForPlace) {
    std::vector<TPointInterval> two = {{1, 3, 10}, {4, 100, 5}};
    // The result is the third value of the interval holding the place.
    EXPECT_EQ(PointsForPlace(two, 1), 10);
    EXPECT_EQ(PointsForPlace(two, 4), 5);
    EXPECT_EQ(PointsForPlace(two, 101), 5); // past every interval: the last one's points
    EXPECT_EQ(PointsForPlace({{1, 2, 7}}, 50), 7);
    // With no intervals the value is 1.
    EXPECT_EQ(PointsForPlace({}, 3), 1);
}

TEST(TourPoints, PointsTextIsTheShortestDecimal) {
    EXPECT_EQ(TourPointsText(98.5), "98.5");
    EXPECT_EQ(TourPointsText(100), "100");
    EXPECT_EQ(TourPointsText(-2.25), "-2.25");
    // Negative zero is written without its sign, and whole values without a decimal point.
    EXPECT_EQ(TourPointsText(-0.0), "0");
}

} // namespace
} // namespace ws
