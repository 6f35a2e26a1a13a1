/*
 * Tests recalculating stored weigh-in points: RecalcOne and RecalcAll open their own connection,
 * while RecalcWeighIn works on one the caller holds. The points come from the weigh-in row
 * together with the competition's point constants, species points and team line; the result is
 * written to W_POINTS, and the database trigger carries the change into the team total. The
 * fixture builds a fresh competition file per test with two species and two teams, and weigh-ins
 * are numbered from 1 in the order they are added.
 */
#include "db/fb_connection.h"
#include "scoring/recalc.h"
#include "scoring/tour_rules.h"

#include "testkit/competition_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace ws {
namespace {

using testkit::TCompetitionFile;

class Recalc : public ::testing::Test {
  protected:
    void SetUp() override {
        // These constants and the 10 points of species 1 feed the sums traced in the tests.
        file.SetPointConstants({.Dead = -1, .Short = -1.5, .Length = 0.5, .Weight = 4, .Late = -2});
        file.AddSpecies(1, 10);
        file.AddSpecies(2, 3);
        // Team 7's line of 0.25 is what valline reads.
        file.AddTeam({.Id = 7, .Tag = "A7", .Line = 0.25});
        file.AddTeam({.Id = 8, .Tag = "A8"});
    }

    double WeighInPoints(long long id) const {
        return file.Number("SELECT W_POINTS FROM WEIGHIN WHERE W_ID = " + std::to_string(id));
    }
    double TeamTotal(long long team) const {
        return file.Number("SELECT T_TOTALPOINTS FROM TEAM WHERE T_ID = " + std::to_string(team));
    }

    TCompetitionFile file;
};

TEST_F(Recalc, OneWeighInTakesItsValuesFromTheDatabase) {
    // 3*10 + 1*-1 + 2*-1.5 + 1*-2 + 2.5*4 + 12*0.5 = 40
    file.AddWeighIn({.Team = 7,
                     .Species = 1,
                     .Fish = 3,
                     .Weight = 2.5,
                     .Dead = 1,
                     .Short = 2,
                     .Length = 12,
                     .Late = 1});
    // Weigh-in 1 is the only one added.
    TValueOr<TStoredPoints> stored = RecalcOne(file.Info(), 1, DefaultFormula);
    ASSERT_TRUE(stored) << stored.Message();
    EXPECT_EQ(stored->FormulaError, "");
    EXPECT_DOUBLE_EQ(WeighInPoints(1), 40);
    EXPECT_DOUBLE_EQ(TeamTotal(7), 40); // the trigger followed the update
}

TEST_F(Recalc, TeamLineAndRoundingToThreeDecimals) {
    file.AddWeighIn({.Team = 7, .Species = 2, .Fish = 1, .Weight = 1});
    TValueOr<TStoredPoints> stored = RecalcOne(file.Info(), 1, "valline * pi");
    ASSERT_TRUE(stored) << stored.Message();
    EXPECT_DOUBLE_EQ(WeighInPoints(1), 0.785); // 0.7854 in a three-decimal column
}

TEST_F(Recalc, FormulaErrorStoresZeroAndReportsTheError) {
    file.AddWeighIn({.Team = 7, .Fish = 2, .Points = 55});
    TValueOr<TStoredPoints> stored = RecalcOne(file.Info(), 1, "numfish / numdead");
    ASSERT_TRUE(stored) << stored.Message();
    // A formula error is not a failure of the call: the stored points are "0.0", the error text
    // comes back in FormulaError, and the earlier 55 is overwritten.
    EXPECT_EQ(stored->Points, "0.0");
    EXPECT_EQ(stored->FormulaError.rfind("ERROR With Expression:", 0), 0u) << stored->FormulaError;
    EXPECT_DOUBLE_EQ(WeighInPoints(1), 0);
    EXPECT_DOUBLE_EQ(TeamTotal(7), 0);
}

TEST_F(Recalc, MissingWeighInIsAFailureAndWritesNothing) {
    file.AddWeighIn({.Team = 7, .Points = 5});
    // There is no weigh-in 99, and weigh-in 1 keeps its 5 points.
    TValueOr<TStoredPoints> stored = RecalcOne(file.Info(), 99, DefaultFormula);
    EXPECT_FALSE(stored);
    EXPECT_FALSE(stored.Message().empty());
    EXPECT_DOUBLE_EQ(WeighInPoints(1), 5);
}

TEST_F(Recalc, WeighInOnAnOpenConnectionIsCommitted) {
    file.AddWeighIn({.Team = 8, .Fish = 2});
    {
        TfbConnection connection(file.Info());
        TValueOr<TStoredPoints> stored = RecalcWeighIn(1, "numfish * 2.5", connection);
        ASSERT_TRUE(stored) << stored.Message();
        // RecalcWeighIn commits on the caller's connection rather than leaving a transaction open.
        EXPECT_FALSE(connection.InTransaction());
    }
    // The connection went away with the block, so this read comes through a new one and sees 2 *
    // 2.5 = 5.
    EXPECT_DOUBLE_EQ(WeighInPoints(1), 5);
}

TEST_F(Recalc, AllWeighInsWithOneFormula) {
    file.AddWeighIn({.Team = 7, .Species = 1, .Fish = 2, .Weight = 1});
    file.AddWeighIn({.Team = 7, .Species = 2, .Fish = 1, .Weight = 3});
    file.AddWeighIn({.Team = 8, .Species = 1, .Fish = 4, .Weight = 0.5, .Discard = 1});
    // Weigh-in 1: 2 * 10 + 1 * 4 = 24; weigh-in 2: 1 * 3 + 3 * 4 = 15; weigh-in 3: 4 * 10 + 0.5 *
    // 4 = 42, recalculated even though it is a discard.
    TResult recalc = RecalcAll(file.Info(), "numfish * pntspecies + valweight * pntweight");
    ASSERT_TRUE(recalc) << recalc.Message;
    EXPECT_DOUBLE_EQ(WeighInPoints(1), 24);
    EXPECT_DOUBLE_EQ(WeighInPoints(2), 15);
    EXPECT_DOUBLE_EQ(WeighInPoints(3), 42);
    // Team 7's total is 24 + 15.
    EXPECT_DOUBLE_EQ(TeamTotal(7), 39);
}

TEST_F(Recalc, WaitsOutAConcurrentWriterOfTheSameTeam) {
    file.AddWeighIn({.Team = 7, .Fish = 2});
    file.AddWeighIn({.Team = 7, .Fish = 1, .Points = 1});
    TfbConnection blocker(file.Info());
    // The trigger of this update holds team 7's row until the blocker commits.
    ASSERT_TRUE(blocker.ExecSQL("UPDATE WEIGHIN SET W_POINTS = 3 WHERE W_ID = 2"));
    // Only the statement is closed; the transaction stays open until Commit.
    blocker.CloseQuery();
    // Starts as a failure, so a writer that never ran cannot pass.
    TValueOr<TStoredPoints> recalculated = TResult::Failure(TErrorKind::Recalc, "not run");
    std::thread writer([&] { recalculated = RecalcOne(file.Info(), 1, "numfish * 10"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // let the writer reach the row
    ASSERT_TRUE(blocker.Commit());
    writer.join();
    EXPECT_TRUE(recalculated) << recalculated.Message();
    EXPECT_DOUBLE_EQ(WeighInPoints(1), 20);
    // 20 from the recalculation plus the blocker's 3.
    EXPECT_DOUBLE_EQ(TeamTotal(7), 23);
}

TEST(RecalcAllWeighIns, EmptyCompetitionSucceedsAndAMissingFileFails) {
    TCompetitionFile file;
    // With no weigh-ins there is nothing to recalculate, and that counts as success.
    TResult recalc = RecalcAll(file.Info(), DefaultFormula);
    EXPECT_TRUE(recalc) << recalc.Message;
    TDatabaseInfo missing = file.Info();
    missing.DatabaseName += ".missing";
    recalc = RecalcAll(missing, DefaultFormula);
    EXPECT_FALSE(recalc);
    // RecalcAll reports the unopenable file with this prefix.
    EXPECT_EQ(recalc.Message.rfind("ERROR With SQL Error is:", 0), 0u) << recalc.Message;
}

} // namespace
} // namespace ws
