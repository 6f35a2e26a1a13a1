// Every report computed from the results model is the one the statements as first written give,
// on random competitions under every kind of rules.
#include "model_oracle.h"

#include "competition/comp_info.h"
#include "results/results_fragments.h"
#include "results/results_model.h"
#include "scoring/tour_points.h"
#include "testkit/generated_competition.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace ws {
namespace {

struct TRulesCase {
    const char* Name;
    const char* Rules;
    int TeamMax;
};

const TRulesCase RulesCases[] = {
    {"no tour scale, single anglers, every optional column",
     "deadfish=1\nshortfish=1\nfishlength=1\nfishweight=1\nlatepoints=1\n", 1},
    {"falling scale, shared ties, bonuses every day",
     "max=100\nmin=0\ngptype=0\ntie=0\nfishweight=1\nbonusbigfish=3\nbonusbigbag=2\n"
     "dailywinner=1\nbonusfrequency=1\nattendancebonus=1\npointintervals=[1,100,1]\n",
     2},
    {"rising scale, split ties, no-fish bonus, per category",
     "max=50\nmin=1\ngptype=1\ntie=1\nreset=1\nnofishbonustype=2\ndeadfish=-1\n"
     "tourpenalty=1\n",
     3},
    {"rising scale of type 2, ties by fish, fixed no-fish bonus",
     "max=30\nmin=1\ngptype=2\ntie=2\nnofishbonustype=1\nnofishbonus=5\nbonusbigfish=2\n"
     "bonusfrequency=2\nfishlength=1\n",
     2},
};

// Each competition is scored under every rules case in turn: making a file costs more than
// scoring it again.
TEST(ModelOracle, EveryReportOfRandomCompetitionsIsTheStatementsOwn) {
    for (unsigned seed : {1u, 2u, 3u}) {
        testkit::TResultsCompetition comp;
        testkit::FillGeneratedCompetition(comp, {.Seed = seed, .Teams = 36, .Days = 3});
        for (const TRulesCase& c : RulesCases) {
            comp.SetRules(c.Rules);
            comp.SetTeamMax(c.TeamMax);
            TCompRec record = comp.Record();
            ASSERT_TRUE(ComputeTourPoints(DatabaseInfoFor(comp.File()), record.GPRules));
            const std::string label = std::string(c.Name) + ", seed " + std::to_string(seed);
            testkit::ExpectModelReportsMatch(comp.File(), record, label);
            testkit::ExpectModelDashboardMatches(comp.File(), record, label);
        }
    }
}

TEST(ModelOracle, AnEmptyCompetitionGivesTheStatementsEmptyTables) {
    testkit::TResultsCompetition comp;
    TCompRec record = comp.Record();
    testkit::ExpectModelReportsMatch(comp.File(), record, "empty");
    testkit::ExpectModelDashboardMatches(comp.File(), record, "empty");
}

// The last weigh-in as the scale page shows it, and the last id, from the model and from the
// statements alike: counted, discarded and restored, with decimals, a team without a name or
// with markup in it, and none at all.
TEST(ModelOracle, TheLastWeighInIsTheStatementsOwn) {
    testkit::TResultsCompetition comp;
    auto expectSame = [&comp](const std::string& label) {
        TfbConnection db(DatabaseInfoFor(comp.File()));
        TValueOr<TResultsModel> model = LoadResultsModel(db);
        ASSERT_TRUE(model) << label;
        const std::string plain = LastWeighedTable(db);
        EXPECT_EQ(LastWeighedTable(*model), plain) << label;
        EXPECT_EQ(LastWeighInIdOf(*model), ReadLastWeighInID(db)) << label;
        EXPECT_EQ(plain.empty(), label == "none") << label;
    };
    expectSame("none");
    testkit::FillGeneratedCompetition(comp, {.Seed = 4, .Teams = 12, .Days = 2});
    const std::string last = "(SELECT MAX(W_ID) FROM WEIGHIN)";
    const std::string team = "(SELECT W_TEAM_LINK FROM WEIGHIN WHERE W_ID = " + last + ")";
    const std::pair<const char*, std::string> steps[] = {
        {"as generated", ""},
        {"discarded", "UPDATE WEIGHIN SET W_DISCARD = 1 WHERE W_ID = " + last},
        {"restored", "UPDATE WEIGHIN SET W_DISCARD = 0 WHERE W_ID = " + last},
        {"with decimals",
         "UPDATE WEIGHIN SET W_LENGTH = 12.5, W_OTHER = -0.25, W_POINTS = 3.125, W_WEIGHT = "
         "0.001, W_LATE = 2, W_DEAD = 1 WHERE W_ID = " +
             last},
        {"a team without a name", "UPDATE TEAM SET T_NAME = NULL WHERE T_ID = " + team},
        {"markup in the team's name",
         "UPDATE TEAM SET T_NAME = '<b>&amp; \"x\"' WHERE T_ID = " + team},
    };
    for (const auto& [label, change] : steps) {
        if (!change.empty()) comp.Exec(change);
        expectSame(label);
    }
}

} // namespace
} // namespace ws
