// Every report computed from the results model is the one the statements as first written give,
// on random competitions under every kind of rules.
#include "model_oracle.h"

#include "scoring/tour_points.h"
#include "testkit/generated_competition.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace ws
