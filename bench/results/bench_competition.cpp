/*
 * Fills a new competition file with generated data. MakeBenchCompetition creates an empty
 * competition in the given directory and passes FillCompetition to RunInTransactionWithRetry on
 * one connection. FillCompetition writes the competition settings and three species, then for each
 * team a team row, two anglers and six weigh-ins. Any statement that fails makes FillCompetition
 * return false at once, and MakeBenchCompetition then returns an empty string with the reason in
 * error.
 */
#include "bench_competition.h"

#include "db/competition_schema.h"
#include "db/sql_operations.h"
#include "testkit/competition_file.h"

namespace ws::bench {
namespace {

constexpr int WeighInsPerTeam = 6;
constexpr int Days = 3;
// Teams cycle through these lists by id. For example, team 7 gets 7 % 4 = 3, SENIOR, and 7 % 5 =
// 2, East.
const char* const Categories[] = {"ADULT", "JUNIOR", "LADIES", "SENIOR"};
const char* const Divisions[] = {"North", "South", "East", "West", "Central"};

bool FillCompetition(TfbConnection& db, int teams) {
    // Closes the query after each statement so that the next ExecSQL starts on a closed query.
    auto run = [&db](const std::string& sql) {
        bool ok = db.ExecSQL(sql);
        db.CloseQuery();
        return ok;
    };
    if (!run("UPDATE COMPETITION SET C_NAME = 'Bench Cup', C_VENUE = 'Bench Lake', C_TEAM_MAX = "
             "2, C_GRAND_PRIX_RULES = 'max=100\nmin=0\ndeadfish=-1\nfishweight=1\n"
             "pointintervals=[1,100,1]\n'"))
        return false;
    // Species ids 1 to 3 match the 1 + w % 3 used by the weigh-ins below.
    for (int s = 1; s <= 3; ++s)
        if (!run(testkit::InsertSpecies(s, 1, "SPECIES" + std::to_string(s)))) return false;
    for (int t = 1; t <= teams; ++t) {
        std::string id = std::to_string(t);
        if (!run(testkit::InsertTeam({.Id = t,
                                      .Name = "Team " + id,
                                      .Category = Categories[t % 4],
                                      .Division = Divisions[t % 5],
                                      .Tag = id})))
            return false;
        for (int a = 1; a <= 2; ++a)
            if (!run(testkit::InsertAngler(t, "Angler " + id + "-" + std::to_string(a), "")))
                return false;
        for (int w = 0; w < WeighInsPerTeam; ++w) {
            // For team 1 and w = 0: fish = 1 + 1 % 3 = 2, weight = 0.5 + 7 / 100.0 = 0.57, points
            // = 2.57. Weights stay between 0.5 and 4.49.
            long long fish = 1 + (t + w) % 3;
            double weight = 0.5 + ((t * 7 + w * 13) % 400) / 100.0;
            // The day digit runs 1 to Days and the hour is "1" followed by w, giving 10 to 15.
            // Days must stay at or below 9 and WeighInsPerTeam at or below 10 for this text to
            // remain a valid timestamp.
            std::string day = "2026-06-0" + std::to_string(1 + w % Days);
            if (!run(testkit::InsertWeighIn({.Team = t,
                                             .Species = 1 + w % 3,
                                             .Fish = fish,
                                             .Weight = weight,
                                             .Points = static_cast<double>(fish) + weight,
                                             .When = day + " 1" + std::to_string(w) + ":00:00",
                                             .Dead = w % 2,
                                             .Discard = (t % 10 == 0 && w == 0) ? 1 : 0})))
                return false;
        }
    }
    return true;
}

} // namespace

std::string MakeBenchCompetition(const std::string& directory, int teams, std::string& error) {
    TValueOr<std::string> created = CreateCompetitionDatabase({}, directory);
    if (!created) {
        error = created.Message();
        return {};
    }
    const std::string& file = *created;
    TResult filled = RunInTransactionWithRetry(
        DatabaseInfoFor(file), [teams](TfbConnection& db) { return FillCompetition(db, teams); });
    if (!filled) {
        error = filled.Message;
        return {};
    }
    return file;
}

} // namespace ws::bench
