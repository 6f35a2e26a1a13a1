/*
 * Builds a repeatable random competition inside one transaction. TRandom, seeded from the shape,
 * makes every choice, and TBatch runs each statement on one connection and commits when it leaves
 * scope. Species 3 and up come first, then teams with their anglers and weigh-ins. The weigh-in
 * generator is then set to the last id, and a second pass adds, deletes and toggles rows so that
 * storage order differs from entry order.
 */
#include "testkit/generated_competition.h"

#include "db/fb_connection.h"
#include "db/sql_operations.h"

#include <random>
#include <vector>

namespace ws::testkit {
namespace {

class TRandom {
  public:
    explicit TRandom(unsigned seed) : engine_(seed) {}
    // Uniform over 0..n-1; n must be at least 1, so Pick needs a non-empty vector.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <class T> const T& Pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))];
    }

  private:
    std::mt19937 engine_;
};

class TBatch {
  public:
    explicit TBatch(const TResultsCompetition& comp) : db_(comp.Info()) {}
    void Exec(const std::string& statement) {
        // ADD_FAILURE does not stop the test, so later statements still run and each bad one is
        // reported; the query is closed either way.
        if (!db_.ExecSQL(statement))
            ADD_FAILURE() << statement << ": " << db_.LastError().KindAndMessage();
        db_.CloseQuery();
    }
    ~TBatch() {
        // Commit happens only here, so everything FillGeneratedCompetition executes becomes
        // visible when batch leaves scope.
        if (!db_.Commit()) ADD_FAILURE() << "commit: " << db_.ErrorMessage();
    }

  private:
    TfbConnection db_;
};

const std::vector<std::string> Categories = {"ADULT", "JUNIOR", "LADIES", ""};
const std::vector<std::string> Divisions = {"North", "South", "East", ""};
const std::vector<double> Weights = {0.5, 1, 1.25, 2, 3.125};
const std::vector<double> Lengths = {0, 30.5, 41};
const std::vector<std::string> Hours = {"09:00:00", "11:30:00", "11:30:00", "14:15:00"};

std::string AnglerName(TRandom& random, int team, int angler) {
    return random.Chance(10) ? "" : "Angler " + std::to_string(team) + "-" + std::to_string(angler);
}

} // namespace

void FillGeneratedCompetition(const TResultsCompetition& comp, const TGeneratedShape& shape) {
    TRandom random(shape.Seed);
    TBatch batch(comp);
    for (int s = 3; s <= shape.Species; ++s)
        batch.Exec(InsertSpecies(s, 1 + s % 2, s % 2 ? "BASS" : "PIKE " + std::to_string(s)));
    std::vector<std::string> days;
    for (int d = 1; d <= shape.Days; ++d)
        days.push_back("2026-06-0" + std::to_string(d));
    long long weighInId = 0;
    std::vector<long long> weighIns;
    for (int t = 1; t <= shape.Teams; ++t) {
        TTeamRow team;
        team.Id = t;
        // About 5% of teams get an empty name and about 10% of the rest get the shared name Same,
        // which gives ties on team name.
        team.Name = random.Chance(5)    ? ""
                    : random.Chance(10) ? "Same"
                                        : "Team " + std::to_string(t);
        team.Category = random.Pick(Categories);
        team.Division = random.Pick(Divisions);
        team.Tag = random.Chance(50) ? "" : random.Chance(30) ? "A" : "T" + std::to_string(t);
        batch.Exec(InsertTeam(team));
        if (random.Chance(5))
            batch.Exec("UPDATE TEAM SET T_TOUR_TEAM_LINK = NULL WHERE T_ID = " + std::to_string(t));
        const int anglers = 1 + random.Below(3);
        for (int a = 1; a <= anglers; ++a)
            batch.Exec(InsertAngler(t, AnglerName(random, t, a), ""));
        // About 15% of teams weigh nothing; the others get a count uniform over
        // 0..2·WeighInsPerTeam, so with 4 that is 0..8, averaging 4.
        const int count = random.Chance(15) ? 0 : random.Below(2 * shape.WeighInsPerTeam + 1);
        for (int w = 0; w < count; ++w) {
            TWeighInRow row;
            row.Id = ++weighInId;
            row.Team = t;
            row.Species = 1 + random.Below(shape.Species);
            // Below(3)/2 yields 0, 0 or 1, so a weigh-in holds 1 fish two times in three and 2
            // fish otherwise; 10% of weigh-ins hold no fish and weight 0.
            row.Fish = random.Chance(10) ? 0 : 1 + random.Below(3) / 2;
            row.Weight = row.Fish == 0 ? 0 : random.Pick(Weights);
            row.Points = random.Chance(10) ? 0 : row.Weight * (1 + random.Below(2));
            row.Dead = random.Chance(20) ? 1 : 0;
            row.Short = random.Chance(10) ? 1 : 0;
            row.Length = random.Pick(Lengths);
            row.Late = random.Chance(10) ? 1 : 0;
            row.Other = random.Chance(10) ? 1.5 : 0;
            row.Discard = random.Chance(10) ? 1 : 0;
            row.When = random.Pick(days) + " " + random.Pick(Hours);
            batch.Exec(InsertWeighIn(row));
            weighIns.push_back(row.Id);
        }
    }
    // The weigh-ins above were given explicit ids, so the next GEN_ID on GEN_WEIGHIN_ID returns
    // weighInId + 1 and does not collide with them.
    batch.Exec("SET GENERATOR GEN_WEIGHIN_ID TO " + std::to_string(weighInId));
    // Later changes, so record order is not the order of entry: anglers who join late, leave or
    // are replaced, weigh-ins discarded and restored.
    for (int t = 1; t <= shape.Teams; ++t) {
        if (random.Chance(10)) batch.Exec(InsertAngler(t, AnglerName(random, t, 9), ""));
        if (random.Chance(10)) {
            batch.Exec("DELETE FROM ANGLERS WHERE A_ID = (SELECT MIN(A_ID) FROM ANGLERS WHERE "
                       "A_TEAM_LINK = " +
                       std::to_string(t) + ")");
            if (random.Chance(50)) batch.Exec(InsertAngler(t, AnglerName(random, t, 8), ""));
        }
    }
    for (long long id : weighIns) {
        if (!random.Chance(8)) continue;
        // 1 - W_DISCARD swaps 0 and 1. Half of the touched rows are then forced back to 0, which
        // restores a weigh-in that was discarded.
        batch.Exec("UPDATE WEIGHIN SET W_DISCARD = 1 - W_DISCARD WHERE W_ID = " +
                   std::to_string(id));
        if (random.Chance(50))
            batch.Exec("UPDATE WEIGHIN SET W_DISCARD = 0 WHERE W_ID = " + std::to_string(id));
    }
}

} // namespace ws::testkit
